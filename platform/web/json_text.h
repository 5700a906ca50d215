// JSON written into the caller's buffer: the writer places the separators,
// and the text is cut short, still terminated, where it does not fit.
// Nothing is allocated; formatting is by hand but for numbers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace web {

class JsonText {
 public:
  // `separator` stands between the values of an array or an object.
  JsonText(char *out, std::size_t size, const char *separator = ",");
  std::size_t length() const { return at_; }

  // An array ('[' ... ']') or an object ('{' ... '}'), fewer than 32 deep.
  void open(char bracket);
  void close(char bracket);
  // In an object: the name of the value that follows.
  void key(const char *name);

  // UTF-8 passes through; quotes, backslashes and control characters are escaped.
  void string(const char *text);
  void number(double v);  // to four significant digits
  void integer(long long v);
  void boolean(bool v);

 private:
  void begin_value();
  void quoted(const char *text);
  void raw(const char *text);
  void put(char c);

  char *out_;
  std::size_t size_, at_ = 0;
  const char *separator_;
  int depth_ = 0;
  std::uint32_t has_values_ = 0;  // bit d: the container at depth d has a value already
  bool after_key_ = false;
};

}  // namespace web
