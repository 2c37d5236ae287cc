#pragma once

// Opens the program's working store (HitStore::working()) on "temp.dat" in the
// working directory and lists its tables on the debug output. On failure shows the
// "Database Error" warning with SQLite's text and returns false; the program then
// ends without a window.
bool openResultDatabase();
// Closes it once no job runs any more.
void closeResultDatabase();
