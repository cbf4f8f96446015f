/*
 * Prints a fixed order form by sending its table of lines to the printer in order. The table's
 * last entry, a form feed, ejects the page, so it has to stay last. The declared size must match
 * the number of entries: a missing one would leave an empty view at the end and print as a blank
 * line after the form feed, while one too many does not compile.
 */
#include "info/order_form.h"

#include "console/console.h"

namespace info {

// The pound sign is byte 156 (octal 234), kept apart from the digits after it.
const std::array<std::string_view, kOrderFormLineCount> OrderFormLines = {
    "VELTRANA / DORIMEX SUBSCRIPTION FORM",
    "=====================================",
    "",
    "",
    "",
    "Please tick:   [  ] Veltrana          [  ] Dorimex",
    "",
    "",
    "",
    "WHICH SUBSCRIPTION WOULD YOU LIKE? (Please tick one)",
    "",
    "Disk size:                                   3.5in",
    "",
    "New Subscription - UK               \234"
    "37.92    [  ]",
    "Renewal subscription - UK           \234"
    "37.92    [  ]",
    "New Subscription - Europe/Eire      \234"
    "52.42    [  ]",
    "Renewal subscription - Europe/Eire  \234"
    "52.42    [  ]",
    "New Subscription - Overseas         \234"
    "67.42    [  ]",
    "Renewal subscription - Overseas     \234"
    "67.42    [  ]",
    "",
    "",
    "",
    "PLEASE DELIVER MY MAGAZINE TO...",
    "",
    "   Name: ____________________________________________________",
    "",
    " Address: ___________________________________________________",
    "",
    "          ___________________________________________________",
    "",
    "          ___________________________________________________",
    "",
    "",
    "Postcode: ______________          Tel: ______________________",
    "",
    "",
    "    Please tick if you don't want to receive",
    "[ ] promotional material from other companies",
    "",
    "",
    "HOW TO PAY...(please tick)",
    "",
    "[ ] I enclose a cheque/Eurocheque payable",
    "    to Halvornex Publications Ltd",
    "",
    "[ ] Debit my credit card        Signed: _____________________",
    "",
    "Card No. ___________________________       Expires: ____/____",
    "",
    "",
    "",
    "Please return this order form to: Halvornex Direct, FREEPOST,",
    "Brackwell Quay, Nether Fenby QB7 2XY",
    "",
    "Or fax it to: 044-862 9046",
    "\f",
};

// Keeps no record of how far it got, so calling it again after a failure starts the form from its
// first line.
void PrintOrderForm() {
  for (const std::string_view line : OrderFormLines) {
    // An empty entry sends no text but still gets its line end, which keeps the vertical spacing
    // of the form. The form feed gets one too, after the page has been ejected.
    if (!line.empty()) console::PrintText(line);
    console::EndPrintLine();
  }
}

}  // namespace info
