#include "tools/replay/options.h"

#include "tools/long_option.h"
#include "session/key_script.h"

namespace replay {

const char kUsage[] =
    "usage: egascene-replay [--keys SCRIPT | --keys-file FILE] [--frames N]\n"
    "                       [--trace FILE|-] [--png FILE] [--pngs DIR] [--gif FILE]\n"
    "                       [--aspect]\n"
    "       egascene-replay --help | --version\n";

namespace {

bool parse_frames(const std::string &text, std::int64_t *n) {
  if (text.empty() || text.size() > 10) return false;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > kMaxFrames) return false;
  *n = v;
  return true;
}

}  // namespace

OptionsResult parse_options(const std::vector<std::string> &args) {
  OptionsResult r;
  Options &o = r.options;
  auto fail = [&r](std::string message) {
    r.ok = false;
    r.error = std::move(message);
    return r;
  };
  for (std::size_t i = 0; i < args.size(); i++) {
    auto [name, value, has_value] = tools::split_long_option(args[i]);
    if (name == "--aspect" || name == "--help" || name == "-h" || name == "--version") {
      if (has_value) return fail(name + " takes no value");
      (name == "--aspect" ? o.aspect : name == "--version" ? o.version : o.help) = true;
      continue;
    }
    const bool known = name == "--keys" || name == "--keys-file" || name == "--frames" ||
                       name == "--trace" || name == "--png" || name == "--pngs" || name == "--gif";
    if (!known) return fail("unknown option '" + args[i] + "'");
    if (!has_value) {
      if (i + 1 >= args.size()) return fail(name + " needs a value");
      value = args[++i];
    }
    if (value.empty() && name != "--keys") return fail(name + " needs a value");
    if (name == "--keys" || name == "--keys-file") {
      if (o.keys || o.keys_file) return fail("give at most one of --keys and --keys-file");
      (name == "--keys" ? o.keys : o.keys_file) = value;
    } else if (name == "--frames") {
      std::int64_t n = 0;
      if (!parse_frames(value, &n)) return fail("--frames needs a whole number from 0 to 1000000000, not '" + value + "'");
      o.frames = n;
    } else if (name == "--trace") {
      o.trace = value;
    } else if (name == "--png") {
      o.png = value;
    } else if (name == "--pngs") {
      o.pngs_dir = value;
    } else {
      o.gif = value;
    }
  }
  r.ok = true;
  return r;
}

}  // namespace replay
