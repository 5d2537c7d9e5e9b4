#pragma once
// The gallery's home folder as a user would see it in the pictures: /home/anna, on a
// file system of its own that only the gallery (and the programs it starts) can see, so
// that sample paths read like a user's while nothing reaches the real /home.
//
// Call at the very start of main, before any thread runs (a process with several
// threads cannot take a mount namespace of its own).
#include <QString>

// Hides /home behind an empty private tmpfs holding the folder /home/anna and returns
// that path; empty (and nothing changed outside this process) where the system does not
// let the process have mounts of its own, such as without root rights.
QString MakeSampleHome();
