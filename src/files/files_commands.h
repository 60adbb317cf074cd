// The commands of yorl-files on the loaded conference: list, add, scan,
// import, export, dupes, move, remove and describe. Each returns the
// program's exit status (files_board.h); arguments it cannot use end the
// program with kExitSetup. Those that change something write nothing with
// dry_run and print what they would do.
#pragma once

#include <string>
#include <vector>

#include "files/files_output.h"

namespace yorl::files {

struct Options {
  int conference = 0;
  std::string area;    // list --area
  std::string format;  // --format as given ("" = the command's default)
  std::string desc;    // add --desc, as CP437
  bool desc_given = false;
  // The characters of --desc that CP437 lacks (stored as stand-ins).
  std::vector<std::string> desc_lacking;
  bool force = false;             // stand-ins for such characters are accepted
  bool diz = false;               // descriptions from FILE_ID.DIZ / DESC.SDI
  bool replace = false;           // entries replace listed ones of the same name
  bool write_dir = false;         // merge and write the DIR file at once
  bool dry_run = false;           // scan: only say what would be added
  bool all = false;               // scan every area
  int new_days = -1;              // list --new DAYS (-1: every entry)
  std::string to;                 // move --to AREA
  bool delete_file = false;       // remove: the file on disk too
  std::string method;             // dupes --method ("" exact)
  bool contents = false;          // dupes --contents: Same Contents
  std::vector<std::string> args;  // the command's arguments
};

int run_list(Session& s, const Options& o);
int run_add(Session& s, const Options& o);
int run_scan(Session& s, const Options& o);
int run_import(Session& s, const Options& o);
int run_export(Session& s, const Options& o);
int run_dupes(Session& s, const Options& o);
int run_move(Session& s, const Options& o);
int run_remove(Session& s, const Options& o);
int run_describe(Session& s, const Options& o);

}  // namespace yorl::files
