// The end signals of the desktop and the terminal (SIGTERM, SIGINT, SIGHUP), which ask the
// program to end as a close of its windows would. Not for use outside src/platform.
#pragma once

// Takes the end signals over, once, from the first window on; a signal the program was started
// to ignore stays ignored.
void end_signal_install();
// On the thread that reads the host's events: the first end signal becomes the close command
// of every top-level window of the process (a second one ends the program at once).
void end_signal_deliver();
// Whether an end signal came: nobody is there to answer a question any more.
bool end_signal_received();
