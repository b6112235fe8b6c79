#pragma once

// The factory banks as built-in texts: each one line of ASCII JSON in the
// bank format (no line break, no byte-order mark), generated from
// tools/factory_banks/. Their programs keep the oldest preset encodings and
// carry no format version; the bank upgrade converts them after loading.
//
// The artist's bank "Corvane" (25 programs), the maker's bank "Vardeck" (13)
// and the first guest artist's bank "Derrowin" (7) are installed into the
// banks folder; the second guest artist's bank "Vessmark" (7) is carried but
// never installed or read.
extern const char* const kArtistBankJson;
extern const char* const kMakerBankJson;
extern const char* const kGuestBankOneJson;
extern const char* const kGuestBankTwoJson;
