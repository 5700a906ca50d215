// Sessions in the browser: the page's run records its keys, and plays a key
// script the user picked, with the parser and the recorder egascene uses.
// The page calls web_session_begin before the program's main.
#include <emscripten.h>

#include <memory>
#include <string>

#include "platform/graphics/hooks.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/pacer.h"
#include "session/key_script.h"
#include "session/key_log.h"
#include "session/key_session.h"

// In platform/web/web_library.js: the page hears of the recording and of the
// end of the script.
extern "C" {
void web_session_recorded(const char *text, int length);
void web_session_played();
}

namespace {

// What the page's memory (16 MiB, fixed) has room for beside the program.
constexpr std::size_t kMaxScriptBytes = 2u << 20;
constexpr std::size_t kRecordingBytes = 1u << 20;
// The history, in 3.3 MB: a snapshot every 64 frames of 128,000 before the
// older half thins, 65,536 keys.
constexpr std::size_t kHistorySnapshots = 2'000;
constexpr std::size_t kHistoryKeys = 1u << 16;

class PageSession final : public session::KeySession {
 public:
  // The script's keys, and the recording, for the run about to start.
  // A script over the limit is refused by its length alone: the page copies
  // none of it into the memory it would not fit.
  int begin(bool recording, bool playing, const char *script, std::size_t length, bool then_quit) {
    error_.clear();
    if (length > kMaxScriptBytes) {
      error_ = "the key script is larger than " + replay::decimal(kMaxScriptBytes >> 20) + " MiB, the most the page takes";
      return 2;
    }
    script_.assign(script, length);
    const replay::ScriptCheck check = replay::check_key_script(script_);
    if (!check.ok) {
      error_ = replay::describe(check);
      return 2;
    }
    // An empty script is played too: its zero frames end at the first flip.
    if (playing) play(script_, check.frames, then_quit);
    if (recording) {
      log_ = std::make_unique<session::KeyLog>(kRecordingBytes);
      record(log_.get());
    }
    keep_history(session::kHistoryInterval, kHistorySnapshots, kHistoryKeys);  // without one, the moves do nothing
    graph::set_hooks(this);
    return 0;
  }

  const std::string &error() const { return error_; }

  // The recording of the frames shown so far.
  const std::string &so_far() {
    text_.clear();
    if (!log_) return text_;
    session::KeyLog copy = *log_;
    const std::int64_t shown = graph::flips() > 0 ? graph::flips() - 1 : 0;
    const std::string_view body = copy.finish(shown);
    text_ = heading(copy.frames()) + std::string(body);
    return text_;
  }

  void on_close() override {
    KeySession::on_close();
    if (!log_) return;
    const std::string_view body = log_->finish(last_frame());
    text_ = heading(log_->frames()) + std::string(body);
    web_session_recorded(text_.data(), static_cast<int>(text_.size()));
  }

 protected:
  void played() override { web_session_played(); }

 private:
  static std::string heading(std::int64_t frames) {
    return session::first_line(host::detected_name(), host::Pacer::fps_from_environment(), frames);
  }

  std::string script_, error_, text_;
  std::unique_ptr<session::KeyLog> log_;
};

PageSession page_session;

}  // namespace

// With `play`, `script` (`length` bytes, perhaps none) is played from the
// first frame, the run then going on under the user's keys or, with
// `then_quit`, ending; `record`: the keys are recorded. 0, or 2 when the
// script is refused (web_session_error says why) and the run must not start.
// Past web_session_max_script_bytes(), `script` is not read: it may be null.
extern "C" EMSCRIPTEN_KEEPALIVE int web_session_begin(int record, int play, const char *script, double length,
                                                      int then_quit) {
  const std::size_t n = length > static_cast<double>(kMaxScriptBytes) ? kMaxScriptBytes + 1 : static_cast<std::size_t>(length);
  return page_session.begin(record != 0, play != 0, script, n, then_quit != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE double web_session_max_script_bytes() { return static_cast<double>(kMaxScriptBytes); }

extern "C" EMSCRIPTEN_KEEPALIVE const char *web_session_error() { return page_session.error().c_str(); }

// The recording up to the last picture shown, as a key script.
extern "C" EMSCRIPTEN_KEEPALIVE const char *web_session_so_far() { return page_session.so_far().c_str(); }

// Ends the run as closing the window does.
extern "C" EMSCRIPTEN_KEEPALIVE void web_quit() { host::request_quit(); }
