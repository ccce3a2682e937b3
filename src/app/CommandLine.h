#pragma once

#include "InstanceLink.h"
#include "InstanceSearch.h"

#include <QStringList>

#include <optional>
#include <variant>

// `lorebook [--new-instance] [FILE...]`: each FILE is a release database to open in a browser
// window. `lorebook --search TERMS [--release NAME]`, or `lorebook ADDRESS` with the address
// lorebook:search?q=TERMS[&release=NAME], shows a search instead: what an editor calls.
// `lorebook lorebook:open?release=NAME&node=ID[#ANCHOR]` shows that page of a local release.
namespace CommandLine {

struct Request {
    QStringList releaseFiles;
    // Start on its own instead of handing the files to the Lorebook already running.
    bool newInstance = false;
    // A search to show; never together with release files.
    std::optional<InstanceSearch> search;
    // A page of a local release to show (a copied lorebook:open address); it comes alone.
    std::optional<InstanceLink> link = std::nullopt;
};

// Answers --help and --version on the terminal and ends the process; returns otherwise. It runs
// before the application object, so both work where no window system is reachable.
void answerInformationRequests(int argc, char** argv);

// What `arguments` (the program's name first) ask for, or the one line that says why they
// cannot be followed.
std::variant<Request, QString> parse(const QStringList& arguments);

// What the command line asks for, once the application object exists and has taken Qt's own
// options (-platform and the like) out of the arguments. A command line that cannot be
// followed (an option the program does not know, a malformed search) is reported on the
// terminal and ends the process.
Request read();

} // namespace CommandLine
