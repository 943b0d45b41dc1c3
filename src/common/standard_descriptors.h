// Standard input, output and error that are always open (Linux).
#pragma once

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed. Called first thing in
// main, before anything opens a file, a socket or a pipe: a process started with a standard
// descriptor closed would otherwise get that number for its next file, and a line meant for
// standard error could go into an X connection or a pipe.
void OpenClosedStandardDescriptors();

// Whether the descriptor (0, 1 or 2) was closed when OpenClosedStandardDescriptors ran: what is
// written to it goes nowhere, and a program whose output is its purpose (--help) must say that
// it could not write.
bool StandardDescriptorWasClosed(int descriptor);
