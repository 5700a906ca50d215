/*
 * Compares files by the identity and place they resolve to, so that two spellings of one path
 * count as one file. check_outputs first locates the inputs that are there, then holds each output
 * against them and against the outputs before it, then holds the pictures folder against both. The
 * write checks, the mkdir and the check of the first picture come last, in that order. The first
 * problem found ends the check, with its message in *error.
 */
#include "session/outputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/graphics/driver_file.h"
#include "platform/posix/driver_search.h"
#include "platform/posix/output_file.h"

namespace replay {
namespace {

using posix::Located;
using posix::OutputPlace;

int status_of(Located located) { return located == Located::refused ? 2 : 1; }

// The shortest name picture_name gives has 15 characters: 6 for "frame-", 5 digits, 4 for ".png".
// So frame-00001.png and frame-123456.png match, frame-0001.png does not.
bool is_picture_name(const std::string &name) {
  if (name.size() < 15 || name.compare(0, 6, "frame-") != 0 || name.compare(name.size() - 4, 4, ".png") != 0)
    return false;
  for (std::size_t i = 6; i < name.size() - 4; i++)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// The pictures folder as a place: its own identity when it exists, its
// parent's and its name when it is still to be made.
Located locate_dir(std::string dir, OutputPlace *place, std::string *error) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) {
      *error = dir + ": not a directory";
      return Located::refused;
    }
    *place = OutputPlace{};
    place->shown = dir;
    posix::set_identity(st, place);
    return Located::ok;
  }
  // Only a missing folder goes on to be located by its parent and name; a parent that cannot be
  // searched, for one, ends here with status 1.
  if (errno != ENOENT) {
    *error = dir + ": " + std::strerror(errno);
    return Located::failed;
  }
  return posix::locate_output(dir, place, error);
}

// A file read as a place: its identity, its folder's and its name; false
// when nothing is there to read.
bool locate_input(const std::string &path, OutputPlace *place) {
  // Links are resolved first, so the name and folder noted are those of the file itself, not of a
  // link to it.
  char real[PATH_MAX];
  struct stat st {}, folder {};
  if (path.empty() || !::realpath(path.c_str(), real) || ::stat(real, &st) != 0) return false;
  posix::set_identity(st, place);
  const std::string file = real;
  const std::size_t slash = file.rfind('/');
  place->name = file.substr(slash + 1);
  // For a file directly under the root the slash is at 0 and the part before it is empty, hence
  // "/".
  if (::stat(slash == 0 ? "/" : file.substr(0, slash).c_str(), &folder) == 0) {
    place->dir_dev = folder.st_dev;
    place->dir_ino = folder.st_ino;
  }
  return true;
}

// True when `place` lies directly in the existing folder `dir`.
bool in_folder(const OutputPlace &place, const OutputPlace &dir) {
  return dir.exists && place.dir_dev == dir.dev && place.dir_ino == dir.ino;
}

}  // namespace

NamedInput driver_file_input() { return {"the driver file", posix::driver_search::path_read(graph::driver_file::kFileName)}; }

std::string picture_name(long long frame) {
  char name[32];
  // Five digits are the least, not the most: frame 100000 gives frame-100000.png. The longest long
  // long takes 20 characters, 31 in all with the rest and the final zero.
  std::snprintf(name, sizeof name, "frame-%05lld.png", frame);
  return name;
}

int check_outputs(const std::vector<NamedOutput> &files, const std::string &pictures_dir,
                  const std::vector<NamedInput> &inputs, std::string *error) {
  // Both lists point at the caller's elements for the messages, so the loops must bind references,
  // not copies.
  std::vector<std::pair<const NamedInput *, OutputPlace>> read;
  for (const NamedInput &in : inputs) {
    OutputPlace place;
    if (locate_input(in.path, &place)) read.emplace_back(&in, place);
  }
  std::vector<std::pair<const NamedOutput *, OutputPlace>> places;
  for (const NamedOutput &f : files) {
    if (f.path.empty()) continue;
    OutputPlace place;
    if (Located l = posix::locate_output(f.path, &place, error); l != Located::ok) return status_of(l);
    for (const auto &[other, other_place] : places) {
      if (posix::same_file(place, other_place)) {
        *error = other->option + " " + other->path + " and " + f.option + " " + f.path + " name the same file";
        return 2;
      }
    }
    for (const auto &[in, in_place] : read) {
      if (posix::same_file(place, in_place)) {
        *error = f.option + " " + f.path + " is " + in->what + " " + in->path + ", which the run reads";
        return 2;
      }
    }
    places.emplace_back(&f, place);
  }
  if (!pictures_dir.empty()) {
    OutputPlace dir;
    if (Located l = locate_dir(pictures_dir, &dir, error); l != Located::ok) return status_of(l);
    // A key script kept as frame-00007.png in that folder would be overwritten by the picture of
    // frame 7.
    for (const auto &[in, place] : read) {
      if (in_folder(place, dir) && is_picture_name(place.name)) {
        *error = in->what + " " + in->path + " is one of the pictures of --pngs " + pictures_dir + ", which the run reads";
        return 2;
      }
    }
    for (const auto &[f, place] : places) {
      const bool inside = in_folder(place, dir);
      if (posix::same_file(place, dir)) {
        *error = f->option + " " + f->path + " and --pngs " + pictures_dir + " name the same file";
        return 2;
      }
      // The number is not compared with the run's length: a name of this form is refused even if
      // the run is too short to reach it.
      if (inside && is_picture_name(place.name)) {
        *error = f->option + " " + f->path + " is one of the pictures of --pngs " + pictures_dir;
        return 2;
      }
    }
  }
  for (const auto &[f, place] : places) {
    if (!posix::can_write(place, error)) return 1;
  }
  if (!pictures_dir.empty()) {
    // A folder already there is fine. Only the last part of the path is made, so a missing parent
    // fails here.
    if (::mkdir(pictures_dir.c_str(), 0777) != 0 && errno != EEXIST) {
      *error = pictures_dir + ": " + std::strerror(errno);
      return 1;
    }
    // The first picture's place stands for the whole folder, and can be located only now that the
    // folder exists.
    OutputPlace first;
    if (Located l = posix::locate_output(pictures_dir + "/" + picture_name(1), &first, error); l != Located::ok)
      return status_of(l);
    if (!posix::can_write(first, error)) return 1;
  }
  return 0;
}

}  // namespace replay
