// The settings program's process entry: the host's arguments go to the runtime's argument
// vector, then the program runs as it would from the platform's own entry point.
#include "config/app_entry.h"
#include "platform/win_crt.h"
#include "platform/win_kernel.h"

int main(int argc, char** argv)
{
    crt_set_arguments(argc, argv);
    return cfg_win_main(GetModuleHandleA(nullptr));
}
