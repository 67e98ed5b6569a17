/*
 * Holds the loader's art as constant strings that carry their own layout: leading blanks place the
 * text relative to the home column, and trailing blanks wipe what stood there. PlayFrames walks
 * the frame tables, FlashLine the flash tables, and ScrollMarquee slides its window over the staff
 * buffers. The last frame of each run has the same text in the same place as the flash that
 * follows it, so only the colour seems to change. The header must stay included, since its extern
 * declarations give these const arrays external linkage.
 */
#include "loader/tables.h"

namespace loader {

// The name typed in with a dash for a cursor, name from column 28. The first
// frame is two columns wider, blank there, so the narrower second frame
// leaves nothing behind. The dash skips "THE BRASS LAN-": frame 23 shows the
// next letter and the dash at once.
const char* const revealFrames[kRevealFrameCount] = {
    "      -                       ",  // 1
    "      T                     ",  // 2
    "      T-                    ",  // 3
    "      TH                    ",  // 4
    "      TH-                   ",  // 5
    "      THE                   ",  // 6
    "      THE -                 ",  // 7
    "      THE B                 ",  // 8
    "      THE B-                ",  // 9
    "      THE BR                ",  // 10
    "      THE BR-               ",  // 11
    "      THE BRA               ",  // 12
    "      THE BRA-              ",  // 13
    "      THE BRAS              ",  // 14
    "      THE BRAS-             ",  // 15
    "      THE BRASS             ",  // 16
    "      THE BRASS -           ",  // 17
    "      THE BRASS L           ",  // 18
    "      THE BRASS L-          ",  // 19
    "      THE BRASS LA          ",  // 20
    "      THE BRASS LA-         ",  // 21
    "      THE BRASS LAN         ",  // 22
    "      THE BRASS LANT-       ",  // 23
    "      THE BRASS LANTE       ",  // 24
    "      THE BRASS LANTE-      ",  // 25
    "      THE BRASS LANTER      ",  // 26
    "      THE BRASS LANTER-     ",  // 27
    "      THE BRASS LANTERN     ",  // 28
};

// "0-5 day warez!" flown in at column 21, a pair of letters at a time from
// both edges towards positions 9 to 22 of the frame. Frame 12 moves the "y"
// and frame 14 the "w" two positions at once.
const char* const flyInFrames[kFlyInFrameCount] = {
    "y                             w",  // 1
    " y                           w ",  // 2
    "  y                         w  ",  // 3
    "   y                       w   ",  // 4
    "    y                     w    ",  // 5
    "     y                   w     ",  // 6
    "      y                 w      ",  // 7
    "       y               w       ",  // 8
    "        y             w        ",  // 9
    "         y           w         ",  // 10
    "          y         w          ",  // 11
    "            y      w           ",  // 12
    "             y    w            ",  // 13
    "              y w              ",  // 14
    "a             y w             a",  // 15
    " a            y w            a ",  // 16
    "  a           y w           a  ",  // 17
    "   a          y w          a   ",  // 18
    "    a         y w         a    ",  // 19
    "     a        y w        a     ",  // 20
    "      a       y w       a      ",  // 21
    "       a      y w      a       ",  // 22
    "        a     y w     a        ",  // 23
    "         a    y w    a         ",  // 24
    "          a   y w   a          ",  // 25
    "           a  y w  a           ",  // 26
    "            a y w a            ",  // 27
    "d            ay wa            r",  // 28
    " d           ay wa           r ",  // 29
    "  d          ay wa          r  ",  // 30
    "   d         ay wa         r   ",  // 31
    "    d        ay wa        r    ",  // 32
    "     d       ay wa       r     ",  // 33
    "      d      ay wa      r      ",  // 34
    "       d     ay wa     r       ",  // 35
    "        d    ay wa    r        ",  // 36
    "         d   ay wa   r         ",  // 37
    "          d  ay wa  r          ",  // 38
    "           d ay wa r           ",  // 39
    "5           day war           e",  // 40
    " 5          day war          e ",  // 41
    "  5         day war         e  ",  // 42
    "   5        day war        e   ",  // 43
    "    5       day war       e    ",  // 44
    "     5      day war      e     ",  // 45
    "      5     day war     e      ",  // 46
    "       5    day war    e       ",  // 47
    "        5   day war   e        ",  // 48
    "         5  day war  e         ",  // 49
    "          5 day war e          ",  // 50
    "          5 day ware           ",  // 51
    "-         5 day ware          z",  // 52
    " -        5 day ware         z ",  // 53
    "  -       5 day ware        z  ",  // 54
    "   -      5 day ware       z   ",  // 55
    "    -     5 day ware      z    ",  // 56
    "     -    5 day ware     z     ",  // 57
    "      -   5 day ware    z      ",  // 58
    "       -  5 day ware   z       ",  // 59
    "        - 5 day ware  z        ",  // 60
    "         -5 day ware z         ",  // 61
    "         -5 day warez          ",  // 62
    "0        -5 day warez         !",  // 63
    " 0       -5 day warez        ! ",  // 64
    "  0      -5 day warez       !  ",  // 65
    "   0     -5 day warez      !   ",  // 66
    "    0    -5 day warez     !    ",  // 67
    "     0   -5 day warez    !     ",  // 68
    "      0  -5 day warez   !      ",  // 69
    "       0 -5 day warez  !       ",  // 70
    "        0-5 day warez !        ",  // 71
    "        0-5 day warez!         ",  // 72
};

// Two dashes eat "2.4 gig's online" from its ends, meet (frames 15 and 16),
// and move apart over "KiCKiNG LARGE ASS iN 519". From frame 31 on the frames
// are 31 wide and so blank the first of the right-hand dots at column 52.
const char* const morphFrames[kMorphFrameCount] = {
    "-       2.4 gig's online     -",  // 1
    " -      2.4 gig's online    - ",  // 2
    "  -     2.4 gig's online   -  ",  // 3
    "   -    2.4 gig's online  -   ",  // 4
    "    -   2.4 gig's online -    ",  // 5
    "     -  2.4 gig's online-     ",  // 6
    "      - 2.4 gig's onlin-      ",  // 7
    "       -2.4 gig's onli-       ",  // 8
    "        -.4 gig's onl-        ",  // 9
    "         -4 gig's on-         ",  // 10
    "          - gig's o-          ",  // 11
    "           -gig's -           ",  // 12
    "            -ig's-            ",  // 13
    "             -g'-             ",  // 14
    "              --              ",  // 15
    "              --              ",  // 16
    "              -G-             ",  // 17
    "             -RGE-            ",  // 18
    "            -ARGE -           ",  // 19
    "           -LARGE A-          ",  // 20
    "          - LARGE AS-         ",  // 21
    "         -G LARGE ASS-        ",  // 22
    "        -NG LARGE ASS -       ",  // 23
    "       -iNG LARGE ASS I-      ",  // 24
    "      -KiNG LARGE ASS iN-     ",  // 25
    "     -CKiNG LARGE ASS iN -    ",  // 26
    "    -iCKiNG LARGE ASS iN 5-   ",  // 27
    "  - KiCKiNG LARGE ASS iN 51-  ",  // 28
    " -  KiCKiNG LARGE ASS iN 519 -",  // 29
    "    KiCKiNG LARGE ASS iN 519  ",  // 30
    "    KiCKiNG LARGE ASS iN 519   ",  // 31
    "    KiCKiNG LARGE ASS iN 519   ",  // 32
};

// Printed from column 22, the six leading blanks put the name at column 28, where the last reveal
// frame left it.
const char boardNameLine[] = "      THE BRASS LANTERN     ";
// Laid out for home column 21, one to the left of the other flash lines: eight blanks put the "0"
// at column 29, and the 31 characters end at column 51, just short of the right-hand dots.
const char warezLine[] = "        0-5 day warez!         ";
// From column 22 the text starts at column 30, and the exclamation mark falls in column 46.
const char onlineBangLine[] = "        2.4 gig's online!     ";
// As wide as the line with the mark, so its blank lands on column 46. The words stand where the
// first morph frame has them, so they do not jump when the dashes appear at columns 22 and 51.
const char onlineLine[] = "        2.4 gig's online      ";
// The same string as the last two morph frames; from column 22 its 31 characters reach column 52
// as well.
const char kickingLine[] = "    KiCKiNG LARGE ASS iN 519   ";
// Has to reach at least column 49, where the slogan's last digit stands; 31 blanks from column 22
// go on to column 52.
const char blankLine[] = "                               ";

// The array bound zero-fills each buffer behind its text.
const char sysopText[kMarqueeSize] =
    "                               "
    "SysOp: Rusty Anvil"
    "                                ";
// The window moves before it prints, so the first step shows positions 1 to 32 and the letter at
// 31 comes up in column 50. These 13 characters end at position 43, which reaches column 20 at
// step 43; the last seven steps show none of them.
const char remoteText[kMarqueeSize] =
    "                               "
    "Remote: Vireo"
    "                                     ";
// The last step prints positions 50 to 81, so a staff text may be at most 19 characters long,
// positions 31 to 49. A longer one would leave letters standing from column 20, and the later
// effects, which start at column 22, would not cover them all. This one ends at position 47.
const char msgCoText[kMarqueeSize] =
    "                               "
    "Msg Co: Marmalade"
    "                                     ";

// Up to white and down again in 986 ms. The black print hides the name on the black background,
// though its letters stay in the cells until the first fly-in frame covers them.
const FlashEntry nameFlash[5] = {
    {boardNameLine, kLightGrey, 199},
    {boardNameLine, kWhite, 199},
    {boardNameLine, kLightGrey, 199},
    {boardNameLine, kDarkGrey, 199},
    {boardNameLine, kBlack, 190},
};

// Ends in black, so the row looks empty for 299 ms. That colour stays set, which is why LoaderMain
// sets dark grey before the first marquee.
const FlashEntry warezFlash[5] = {
    {warezLine, kLightGrey, 119},
    {warezLine, kWhite, 119},
    {warezLine, kLightGrey, 119},
    {warezLine, kDarkGrey, 119},
    {warezLine, kBlack, 299},
};

// The exclamation mark stands only in the first print; the next writes a
// space over it.
const FlashEntry onlineFlash[5] = {
    {onlineBangLine, kDarkGrey, 199},
    {onlineLine, kLightGrey, 199},
    {onlineLine, kWhite, 199},
    {onlineLine, kLightGrey, 199},
    {onlineLine, kDarkGrey, kNoHold},
};

// One entry more than the other sequences: the black print hides the slogan, and the blanks follow
// with no hold between to clear its letters from the cells. The 499 ms then pass on an empty row
// before the font is restored.
const FlashEntry finalFlash[6] = {
    {kickingLine, kLightGrey, 199},
    {kickingLine, kWhite, 399},
    {kickingLine, kLightGrey, 199},
    {kickingLine, kDarkGrey, 199},
    {kickingLine, kBlack, kNoHold},
    {blankLine, kBlack, 499},
};

}  // namespace loader
