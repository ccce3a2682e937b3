#pragma once

#include <QStringList>

// `lorebook [FILE...]`: each FILE is a release database to open in a browser window.
namespace CommandLine {

// Answers --help and --version on the terminal and ends the process; returns otherwise. It runs
// before the application object, so both work where no window system is reachable.
void answerInformationRequests(int argc, char** argv);

// The release files named on the command line, once the application object exists and has
// taken Qt's own options (-platform and the like) out of the arguments. An option the program
// does not know is reported on the terminal and ends the process.
QStringList releaseFiles();

} // namespace CommandLine
