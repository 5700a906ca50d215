/*
 * Fetches a run's key script from the options' text or from a file, and accepts it once
 * check_key_script does. The file wins when both are given. Both routes hold the text to
 * kMaxScriptBytes and meet in check_script, which stores the frame count. Until that returns 0,
 * script->text may hold a partial or refused text, and script->frames is not updated.
 */
#include "session/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "session/key_script.h"

namespace replay {
namespace {

const std::string kTooLarge = "the key script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";

// The whole file, or why not. A file of unknown size (a pipe, a device) is
// read until it passes the limit.
bool read_script(const std::string &path, std::string *text, std::string *error) {
  const std::string shown = printable(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = shown + ": cannot read the key script: " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // A regular file's size is known up front, so one that is too large is refused without reading
  // it, and the reserve spares the appends from growing the string. The loop below still checks,
  // since the file can grow meanwhile.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<std::uint64_t>(st.st_size) > kMaxScriptBytes) {
      ::close(fd);
      *error = shown + ": " + kTooLarge;
      return false;
    }
    text->reserve(static_cast<std::size_t>(st.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = shown + ": cannot read the key script: " + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    if (text->size() + static_cast<std::size_t>(n) > kMaxScriptBytes) {
      *error = shown + ": " + kTooLarge;
      break;
    }
    text->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // An empty message stands for success, so the caller must clear `error` before the call, as
  // load_key_script_file does.
  return error->empty();
}

// Checks the text in `script`; `where` goes before the message.
int check_script(const std::string &where, KeyScript *script, std::string *error) {
  const ScriptCheck check = check_key_script(script->text);
  if (!check.ok) {
    *error = where + describe(check);
    return 2;
  }
  script->frames = check.frames;
  return 0;
}

}  // namespace

int load_key_script(const Options &options, KeyScript *script, std::string *error) {
  error->clear();
  if (options.keys_file) return load_key_script_file(*options.keys_file, script, error);
  script->text = options.keys.value_or("");
  if (script->text.size() > kMaxScriptBytes) {
    *error = "--keys: " + kTooLarge;
    return 2;
  }
  return check_script("", script, error);
}

int load_key_script_file(const std::string &path, KeyScript *script, std::string *error) {
  error->clear();
  script->text.clear();
  if (!read_script(path, &script->text, error)) return 2;
  return check_script(printable(path) + ": ", script, error);
}

}  // namespace replay
