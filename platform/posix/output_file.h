// Output files as careful tools write them. A regular file is written under
// a fresh name of our own beside its place (created exclusively, never
// through a link), synced and renamed over the place once complete, so that
// it appears whole or not at all and nothing we did not create is touched.
// An output that already exists and is no regular file (a FIFO, a device, a
// pipe or terminal named through /dev/fd/N, /dev/stdout, "-") is written in
// place and never replaced. An ending signal removes our unfinished files.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace posix {

// What a path names as an output, found without writing anything.
struct OutputPlace {
  enum class Kind {
    new_file,      // nothing there yet: created
    regular_file,  // replaced (links followed: the file they lead to)
    special_file,  // FIFO, device: written in place
    descriptor,    // "-", /dev/stdout, /dev/stderr, /dev/fd/N: that descriptor
    directory,     // no file can be written there
  };
  Kind kind = Kind::new_file;
  std::string shown;  // the path as given; "standard output" for "-"
  std::string file;   // the file written or replaced, links resolved
  int fd = -1;        // for descriptor
  // Identity: of the file when it exists, else its directory's and its name.
  bool exists = false;
  std::uint64_t dev = 0, ino = 0;
  std::uint64_t dir_dev = 0, dir_ino = 0;
  std::string name;
};

// `place` names the existing file `st` describes.
void set_identity(const struct stat &st, OutputPlace *place);

enum class Located { ok, refused, failed };

// Finds what `path` names. Refused: a directory where a file is wanted, a
// link to nothing, a link the kernel would not follow (another user's, in
// a sticky world-writable folder not theirs); failed: the place cannot be
// reached. Says why in `error`.
Located locate_output(const std::string &path, OutputPlace *place, std::string *error);

// True when two places are the same file (however they are spelled).
bool same_file(const OutputPlace &a, const OutputPlace &b);

// True when descriptors `a` and `b` are the same terminal; /dev/tty (the
// process's own terminal) counts as the same as any terminal.
bool same_terminal(int a, int b);

// True when a file can be written at `place`: a new file by making (and
// removing) one beside it, a special file or descriptor by its permissions.
bool can_write(const OutputPlace &place, std::string *error);

// Makes ending signals that would kill the process without a handler, and
// faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, raised or sent) whatever handles
// them, remove our unfinished files first; the signal then ends the process
// as before. Call it before the first file is made (the probes of can_write
// too), and before other code chains signal handlers of its own; done by
// the first OutputFile as well. Idempotent.
void remove_unfinished_outputs_on_signals();

// Where outputs are kept that could not be put in their place:
// $XDG_STATE_HOME/egascene, else ~/.local/state/egascene, made when missing;
// empty when there is none.
std::string state_folder();

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;
  ~OutputFile() { abandon(); }

  // What commit does when a file has appeared at the place meanwhile.
  enum class Existing { replace, keep };

  // Starts the output; false (with the reason) when it cannot. With
  // Existing::keep the commit never replaces a file: it fails with EEXIST
  // (see last_error()) and leaves whatever is at the place as it is.
  bool open(const std::string &path, std::string *error, Existing existing = Existing::replace);
  std::FILE *stream() const { return file_; }
  bool is_open() const { return file_ != nullptr; }
  // The descriptor the bytes go to; -1 when not open.
  int descriptor() const { return fd_; }
  // The output as the user named it, for messages.
  const std::string &shown() const { return shown_; }
  // What the stream holds goes to the file (not synced): a run that is
  // killed leaves what was flushed in the temporary.
  bool flush();
  // The file cut to its first `size` bytes; later writes follow them.
  bool truncate(std::uint64_t size, std::string *error);
  // Flushes and closes; a regular file is synced and renamed into place.
  // On failure nothing new appears at the place. A regular file whose place
  // cannot take it (full, read-only, its folder removed) is kept instead, in
  // the state folder: false, and `error` says why and where; so too when its
  // folder was renamed during the run and the file is there.
  bool commit(std::string *error);
  // Where the file was kept instead of its place; empty when it was not.
  const std::string &kept() const { return kept_; }
  // Closes; an unfinished regular file is removed, the place left as it was.
  void abandon();
  // The errno of the last failure, 0 when none.
  int last_error() const { return last_error_; }

  // The stream's writes: to the temporary, or once the place can take no
  // more (full, read-only, gone), the bytes so far and these to a kept file
  // in the state folder instead, so that nothing written is lost.
  bool put(const char *bytes, std::size_t n);
  // The stream's seeks (lseek's `whence`), for writers that go back.
  bool seek(std::int64_t *offset, int whence);

 private:
  bool fail(std::string *error, int code);
  bool move_to_kept(int code);
  bool placed_where_asked(std::string *error);
  std::string temp_name() const;

  std::string shown_, place_, temp_;  // temp_: empty for a file written in place
  std::string place_name_;            // the place's last name, in dir_fd_
  int dir_fd_ = -1;                   // the place's folder, as found at open
  int fd_ = -1;                       // the temporary, the kept file, or the file written in place
  std::uint64_t written_ = 0;         // bytes in fd_
  std::uint64_t at_ = 0;              // where the next write goes in fd_
  std::string kept_;
  int kept_reason_ = 0;
  int slot_ = -1;  // in the signal cleanup list, while temp_ exists
  bool keep_existing_ = false;
  int last_error_ = 0;
  std::FILE *file_ = nullptr;
};

}  // namespace posix
