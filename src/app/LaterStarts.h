#pragma once

class Application;
class InstanceChannel;

// Lets later starts of the program reach this one: `lorebook FILE` opens FILE here in a browser
// window, a bare `lorebook` shows the catalogue as File > New does, and the window comes to the
// front either way.
void answerLaterStarts(InstanceChannel& channel, Application& app);
