// How the board's code tells the sysop what happens, without a screen of its
// own: errors with their cause, yes/no questions, notices and the progress
// of long operations all go to one Reporter. yorl's screens show them as
// popups and progress boxes (screens/popup_reporter.h); the command-line
// programs write them to standard error and turn them into exit statuses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace yorl {

// How a popup stands out: an error (the error colours; the only kind the
// command-line programs count as a failure), a warning question, or the
// status colours of a notice.
enum class Tone { kError, kWarning, kStatus };

// What a popup waits for: nothing (a time-out or a notice that stays until
// the next popup), any key, or Y/N (ESC answers too).
enum class Wait : int16_t { kNone = 0, kKey = 1, kYesNo = 2 };

// One message: a message string "title,prompt,line,...," as the popups take
// it (core/message_text.h).
struct Popup {
  std::string_view text;
  Tone tone = Tone::kError;
  Wait wait = Wait::kNone;
  int32_t ms = 0;         // shown at least so long (0: no time-out)
  bool standard = false;  // the standard error popup, which offers the
                          // keystroke-macro dialogue while a macro plays
};

// The long operations whose progress a screen shows in a box.
enum class Activity {
  kSortAreas,    // sorting the areas of the loaded conference
  kDirFiles,     // writing the DIR files of the conference's areas
  kFileList,     // writing the conference's plain file list
  kGifTags,      // tagging GIF entries with their resolution
  kDescMatch,    // taking descriptions from the description file
  kNewFileScan,  // gathering the conference's new files
  kSearch,       // searching the conference's areas for a text
  kDizImport,    // taking descriptions from the archives
};

// The steps of kDescMatch.
enum DescMatchPhase { kDescReading, kDescMatching, kDescAdded, kDescRewriting };
// The steps of kDizImport.
enum DizImportPhase { kDizArea, kDizAdded };

// Where a long operation stands. Which fields mean something depends on the
// activity.
struct Progress {
  Activity activity = Activity::kSortAreas;
  int top = 0;            // begin: the screen row the box stands at (kSortAreas)
  int area = -1;          // the area worked on (0-based position)
  std::string_view name;  // its name
  int files = 0;          // its entries
  bool skipped = false;   // kFileList: the area is not listed
  int phase = 0;          // kDescMatch, kDizImport: what the step tells
  int count = 0;          // entries tagged, added or found so far
};

class Reporter {
 public:
  virtual ~Reporter() = default;

  // True when a person answers: a console on a terminal (not a key script,
  // not cron, not a command-line program).
  virtual bool interactive() const = 0;
  // Shows one message; returns the key that closed it (0 without a wait,
  // -1 when it could not be shown).
  virtual int16_t popup(const Popup& p) = 0;

  // A long operation starts, goes on and ends.
  virtual void begin(const Progress& p) { (void)p; }
  virtual void step(const Progress& p) { (void)p; }
  virtual void end(Activity a) { (void)a; }
  // The free-memory indicator's chance to refresh during long work.
  virtual void tick() {}
  // True when the sysop asked to stop the long operation under way (ESC).
  virtual bool escape_pressed(Activity a) {
    (void)a;
    return false;
  }
  // Waits between two attempts at a file another node holds.
  virtual void pause(int32_t ms) { (void)ms; }
  // True when no one sits at a terminal to answer a question about a
  // PCBoard file (a key script, cron, a command-line program): the safety
  // net then leaves the file alone and says so on standard error.
  virtual bool unattended() const { return !interactive(); }
  // The safety net left a PCBoard file as it was: `popup` is its message,
  // `line` the line for standard error of an unattended run. By default
  // the error popup, and the line when unattended().
  virtual void left_alone(std::string_view popup, std::string_view line);
  // The safety net keeps a PCBoard file as it is because it lists more
  // entries than its area's database holds (held until it is released): a
  // note, no failure. `popup` is its message, `line` the note for a run
  // without a terminal. By default a warning popup, and the line on
  // standard output when unattended() (a nightly run mails what reaches
  // standard error, and ends with the status of a failure for it).
  virtual void held(std::string_view popup, std::string_view line);

  // The calls the board makes, each one popup.
  // The standard error popup.
  void error(std::string_view text, int32_t ms) {
    popup({text, Tone::kError, Wait::kNone, ms, true});
  }
  // A popup that asks; true for Y (or y).
  bool ask(std::string_view text, Tone tone);
  // A file could not be read or written: which, what was tried and the
  // host's words for why (platform::last_file_failure_text, so call it right
  // after the failure). In an interactive run the popup waits for a key;
  // otherwise it is shown for 2 s and the run goes on.
  void file_failure(std::string_view title, std::string_view what, std::string_view dos_path,
                    std::string_view outcome);
  // The same, asking "Try again? (Y/N)": true when the sysop answers yes.
  // Outside interactive runs it is only shown and the answer is no.
  bool file_failure_retry(std::string_view title, std::string_view what, std::string_view dos_path,
                          std::string_view outcome);
};

// A note of a run without a terminal on standard output, its control bytes
// shown as visible escapes.
void print_note(std::string_view line);

// A reporter that shows nothing and writes each popup's line to the popup
// log (YORL_POPUP_LOG), as a popup without a console does: a session's until
// it is given one.
Reporter& log_only_reporter();

// The reporter of the running program: program_session().report()
// (board/session.h).
Reporter& reporter();
// Sets the program's reporter (nullptr: the log-only one). The program
// keeps it alive for as long as it is set.
void set_reporter(Reporter* r);

}  // namespace yorl
