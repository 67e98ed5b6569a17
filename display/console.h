#pragma once
// The text console on the 80x25 colour screen: direct writes to text memory in
// the current attribute, one hardware cursor shared with standard output.
// Columns and rows count from 1.
#include <cstdint>

namespace dos {

void clrscr();
void gotoxy(int column, int row);  // a place off the screen is ignored
int wherex();
int wherey();
void textcolor(int colour);       // foreground (low 4 bits) and blink (bit 7) only
void textbackground(int colour);  // background, low 3 bits
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void putch(int c);
// Line input: buffer[0] holds n on entry; up to n - 1 characters are stored from
// buffer[2], their count goes to buffer[1]; returns buffer + 2.
char* cgets(char* buffer);
int getch();                 // a key, no echo; an extended key gives 0, then its code
void flushkeys();            // int 21h AH=0Ch: the keys typed so far are dropped
void delay(unsigned ms);     // 0 to 65535

}  // namespace dos
