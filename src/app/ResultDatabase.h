#pragma once

// Opens the default database connection on "temp.dat" in the working directory.
// On failure shows the "Database Error" warning with the driver's text and
// returns false; the program then ends without a window.
bool openResultDatabase();
