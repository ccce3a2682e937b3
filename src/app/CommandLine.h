#pragma once

#include <QStringList>

// `lorebook [--new-instance] [FILE...]`: each FILE is a release database to open in a browser
// window.
namespace CommandLine {

struct Request {
    QStringList releaseFiles;
    // Start on its own instead of handing the files to the Lorebook already running.
    bool newInstance = false;
};

// Answers --help and --version on the terminal and ends the process; returns otherwise. It runs
// before the application object, so both work where no window system is reachable.
void answerInformationRequests(int argc, char** argv);

// What the command line asks for, once the application object exists and has taken Qt's own
// options (-platform and the like) out of the arguments. An option the program does not know
// is reported on the terminal and ends the process.
Request read();

} // namespace CommandLine
