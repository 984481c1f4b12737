// The C library heap's policy for a program that draws through the OpenGL driver.
#pragma once

// Set once at a program's start, before the device is made: the heap keeps what the driver
// frees at each present for its next frame instead of giving it back to the system.
void sys_keep_heap_warm();
