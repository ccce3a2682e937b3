#pragma once

// Makes SIGINT and SIGTERM end the application's event loop, so a server stopped from the
// terminal or by a script closes its sockets and ends with status 0. Call once, after the
// application object exists.
void quitOnTerminationSignals();
