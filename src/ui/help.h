// Context help (the topic stack, YORL.HLP, the help viewer) and the browse
// window that shows text files and reports.
#pragma once

#include <cstdint>

namespace yorl {

extern int16_t Help;          // index of the top of the help stack, -1 when empty
extern int16_t Current_Help;  // topic shown by the viewer, -1 when closed

// Topic stack: at most 20 names of at most 19 characters (longer names are
// cut). pushhelp is ignored when the stack is full; pophelp never removes
// entry 0, the general topic pushed at start-up.
void pushhelp(const char* name);
void pophelp();
// The name at a stack index, or nullptr outside 0..Help.
const char* help_topic(int16_t index);

// The help viewer on the topic at the top of the stack; F7 / F8 step down / up
// the stack. Returns the key that closed it (27), or -1 when a topic could
// not be shown (after its error popup).
int16_t viewhelp();

// Results of extr_help.
enum : int16_t {
  kHelpOk = 0,
  kHelpNoMemory = -1,
  kHelpNoTopic = -2,     // the topic is not in the index
  kHelpNoFile = -3,      // YORL.HLP missing, unreadable or damaged
  kHelpWriteError = -4,  // YORLHELP.TMP could not be written
};
// Writes the topic (name in any case) to YORLHELP.TMP in the current
// directory, in DOS text mode. YORL.HLP is looked for in the current
// directory, then in YORL_Dir, then beside the program file, then in the
// installed data folder ("<program folder>/../share/yorl").
int16_t extr_help(const char* name);

// The index of YORL.HLP: a 100-byte header whose 16-bit word at offset 10
// counts the topics, then one 20-byte entry per topic: its name (13 bytes,
// upper case, zero-terminated), the offset of its text in the file (32
// bits), its length (16 bits) and its transform byte.
inline constexpr int kHelpHeaderSize = 100;
inline constexpr int kHelpEntrySize = 20;
inline constexpr int kHelpMaxTopics = 55;  // more means the file is not a help file

struct HelpTopicRef {
  uint32_t offset = 0;
  uint16_t length = 0;
  uint8_t byte = 0;
};

// The number of index entries the header names, or -1 when it names more
// than kHelpMaxTopics (or a negative number): the file is damaged.
int help_index_entries(const uint8_t* header);
// Looks the topic (upper case) up among the n entries of the index: the
// first entry whose name equals it. kHelpOk with *ref filled, or
// kHelpNoTopic.
int16_t help_index_find(const uint8_t* index, int n, const char* topic, HelpTopicRef* ref);

// The help file's byte transform (each byte negated, modulo 256); both are
// the same operation. Return length (0 for a length below 1); `byte` is
// not used.
int16_t encode(uint8_t* output, const uint8_t* input, int16_t length, uint8_t byte);
int16_t decode(uint8_t* output, const uint8_t* input, int16_t length, uint8_t byte);

// Shows a text file read-only in a framed window sized to the text ("@"
// directive lines at its top set title, position, alignment and colours).
// Returns the key that closed it: 27 (ESC), 321 (F7) or 322 (F8); -1 when
// the file cannot be opened or the window's memory cannot be allocated
// (after the popup). height is the largest window height wanted. While it is
// open, the Print Screen trap (Ctrl-P on Linux) prints the file through the
// command named by YORL_PRINTER (default "lpr"). Browse windows may nest
// (help opened from a browse window).
int16_t browse(const char* file, int16_t height, uint8_t textcolour, uint8_t framecolour);

}  // namespace yorl
