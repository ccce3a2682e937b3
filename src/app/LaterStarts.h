#pragma once

class Application;
class InstanceChannel;

// Lets later starts of the program reach this one: `lorebook FILE` opens FILE here in a browser
// window, a bare `lorebook` shows the catalogue as File > New does, `lorebook --search TERMS`
// shows the search (Application::showSearch), and the window comes to the front each time.
void answerLaterStarts(InstanceChannel& channel, Application& app);
