// primer's report: what was found in each conference and, for every line of
// PCBoard's files that YORL will not write back as it stood, its number and
// what becomes of it. Built as CP437 text (names and paths as the board
// holds them); the caller shows it in the terminal's character set and
// keeps it in PRIMER.LOG.
#pragma once

#include <string>
#include <vector>

#include "primer/importer.h"

namespace yorl::primer {

struct Totals {
  int conferences = 0, areas = 0, entries = 0, comments = 0, missing = 0, unlisted = 0;
  int not_fitting = 0, reformatted = 0, moved = 0, other_lines = 0, dates_differ = 0;
};

// Lines of at most 79 columns, broken at blanks, each indented by `indent`
// blanks (the lines after the first by two more); every line ends in "\n".
std::string wrapped(int indent, const std::string& text);

// "12, 40, 41": every number, in order.
std::string line_list(const std::vector<int>& lines);

// The report of one conference; adds its figures to *totals.
std::string conference_report(const ConferenceImport& ci, Totals* totals);

// The closing sentence of the figures of every conference (unwrapped).
std::string totals_report(const Totals& t);

// DIR files that areas of more than one conference name (each conference
// writes the file from its own areas: the last one written stands), a
// paragraph each; "" when there are none.
std::string shared_across_conferences(const std::vector<ConferenceImport>& imports);

}  // namespace yorl::primer
