/*
 * Settles where a run's outputs will go before it starts. check_outputs first resolves the names
 * and compares them by file identity, not by spelling, then tests that the files can be written,
 * and last makes the pictures folder and tries a picture's name in it. A clash between names
 * therefore ends the check before a folder is made.
 */
#include "tools/replay/outputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/output_file.h"

namespace replay {
namespace {

using posix::Located;
using posix::OutputPlace;

int status_of(Located located) { return located == Located::refused ? 2 : 1; }

// Fifteen characters are "frame-", five digits and ".png"; longer numbers pass too, as in
// frame-100000.png. The length test comes first because the later subtraction of 4 relies on it.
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
  // stat follows links, so a link to a folder takes the identity of the folder it leads to.
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) {
      *error = dir + ": not a directory";
      return Located::refused;
    }
    *place = OutputPlace{};
    place->shown = dir;
    place->exists = true;
    place->dev = st.st_dev;
    place->ino = st.st_ino;
    return Located::ok;
  }
  // A missing folder is fine, as it can be made later; other errors end the check.
  if (errno != ENOENT) {
    *error = dir + ": " + std::strerror(errno);
    return Located::failed;
  }
  return posix::locate_output(dir, place, error);
}

}  // namespace

std::string picture_name(long long frame) {
  // Room for the longest long long: 6 + 20 + 4 characters and the end mark make 31.
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05lld.png", frame);
  return name;
}

int check_outputs(const std::vector<NamedOutput> &files, const std::string &pictures_dir, std::string *error) {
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
    places.emplace_back(&f, place);
  }
  if (!pictures_dir.empty()) {
    OutputPlace dir;
    if (Located l = locate_dir(pictures_dir, &dir, error); l != Located::ok) return status_of(l);
    for (const auto &[f, place] : places) {
      // Device and inode are the folder's own when it exists, hence the first test. With --pngs
      // out, out/frame-00001.png is refused but out/last.png is allowed.
      const bool inside = dir.exists && place.dir_dev == dir.dev && place.dir_ino == dir.ino;
      if (posix::same_file(place, dir)) {
        *error = f->option + " " + f->path + " and --pngs " + pictures_dir + " name the same file";
        return 2;
      }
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
    // An existing folder is accepted; mkdir makes one level, so the parent must be there.
    if (::mkdir(pictures_dir.c_str(), 0777) != 0 && errno != EEXIST) {
      *error = pictures_dir + ": " + std::strerror(errno);
      return 1;
    }
    OutputPlace first;
    if (Located l = posix::locate_output(pictures_dir + "/" + picture_name(1), &first, error); l != Located::ok)
      return status_of(l);
    if (!posix::can_write(first, error)) return 1;
  }
  return 0;
}

}  // namespace replay
