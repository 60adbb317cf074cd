// Context help (the topic stack, YORL.HLP, the help viewer) and the browse
// window that shows text files and reports.
#pragma once

#include <cstdint>

namespace yorl {

extern int16_t Help;          // index of the top of the help stack, -1 when empty
extern int16_t Current_Help;  // topic shown by the viewer, -1 when closed

void pushhelp(const char* name);
void pophelp();
int16_t viewhelp();
int16_t extr_help(const char* name);
int16_t encode(uint8_t* output, const uint8_t* input, int16_t length, uint8_t byte);
int16_t decode(uint8_t* output, const uint8_t* input, int16_t length, uint8_t byte);
int16_t browse(const char* file, int16_t height, uint8_t textcolour, uint8_t framecolour);

}  // namespace yorl
