/*
 * Holds the text of two information screens as one run of items and hands it out in order through
 * a single global position. A reader calls SeekInfoBlock first, then NextInfoItem until it gets
 * EndOfBlock. Blank rows are empty strings, while the closing item is one space, so a blank row
 * does not end a block. Adding or removing an item shifts the ones after it, so the block numbers
 * and kInfoItems must be changed to match.
 */
#include "info/info_text.h"

namespace info {

// Each block is written one item per screen row, from row 2 to row 24.
// Leading spaces centre the headings; the pound sign is byte 156 (octal 234).
const std::array<std::string_view, kInfoItems> InfoText = {
    // OffersBlock
    "               SUBSCRIPTION OFFERS",
    "  Save 20% on the mag. cover price by taking out a",
    "   subscription. Ring the credit card hotline on",
    "   044-862 9031 or press P to print out a form...",
    "",
    "",
    "                 UPGRADE OFFERS",
    " Save \234\234\234"
    "s by upgrading your FREE software on this",
    " disk to the latest versions by calling the Upgrade",
    "    Credit Card Hotline on 0713 402651 ext 517...",
    "",
    "",
    "                      HELP!",
    " Some of the software packages supplied on this disk",
    "are normally provided with large and detailed manuals.",
    "They provide tutorial, hints, tips and much more. If",
    "you have a problem, then the manual may well offer a",
    "solution. In many programs, pressing F1 obtains help,",
    "and there are often README files with the programs. If",
    " you have read the magazine tutorials, help files and",
    "so on, and you're still stuck, ring our technical help",
    "  line on 0862 730154 and we'll do our best to help.",
    EndOfBlock,
    // HowToUseBlock
    "                           HOW DO I USE THIS DISK?",
    "",
    "This disk has been checked for viruses at all stages of production and is",
    "clean. However, putting it in a PC that is already infected with a virus may",
    "copy that virus onto this disk.",
    "",
    "Don't run this program from the C:> prompt because it won't work. Change to",
    "a floppy drive by typing A: or B: and run it from there.",
    "",
    "Always use this menu program. Don't copy the files to your hard disk yourself",
    "and try to extract them from their archives. Always run this program from the",
    "Dos prompt, never from Windows File Manager or any other file manager.",
    "",
    "Use this menu program to extract the files from their compressed archives to",
    "the drive and directory you want. Then quit the menu, change to the drive,",
    "change to the directory and you're ready to run the program.",
    "",
    "Many of the programs on this disk can only be run from a hard disk drive. Dos",
    "programs might need plenty of free memory, particularly if they use graphics.",
    "Use CHKDSK or MEM to find out how much free ram you've got. REM out any",
    "unnecessary drivers and TSRs from your AUTOEXEC.BAT and CONFIG.SYS files to",
    "gain the maximum amount of memory.",
    EndOfBlock,
};

// Shared by all readers: two blocks cannot be read in turns without seeking again before each
// switch. Reading the offers to their end leaves it at 24, the first item of the other block.
int InfoPosition = OffersBlock;

void SeekInfoBlock(InfoBlock block) { InfoPosition = block; }

console::Text NextInfoItem() {
  // Checked before indexing, because the position is a plain global that other code can set. After
  // item 46 it is 47, and the next call fails here without moving it.
  if (InfoPosition < 1 || InfoPosition > kInfoItems) console::Fail("the information text has no more items");
  // Items count from 1 and the array from 0, so position 24 reads index 23.
  const std::string_view item = InfoText[static_cast<std::size_t>(InfoPosition - 1)];
  ++InfoPosition;
  return console::Text(item);
}

}  // namespace info
