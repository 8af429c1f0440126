// The process entry: the one place where the game and its developer modes meet. The command line
// picks the licences, a self-check without a window, or the game, whose record a developer run
// configures (options and loop hooks) before start-up.
#include "app/app.h"
#include "app/assets.h"
#include "app/command_line.h"
#include "app/startup.h"
#include "dev/dev_modes.h"

int main(int argc, char **argv)
{
    AssetInstallHooks();
    CommandLine command = CommandLineParse(argc, argv);
    switch (command.kind) {
    case COMMAND_LICENSES:
        return AssetPrintLicenses();
    case COMMAND_SELF_CHECK:
        return DevRunSelfCheck(command);
    case COMMAND_WINDOWED_DEV:
    case COMMAND_GAME:
        break;
    }
    App *app = StartupAllocate();
    if (!app) return 2;
    int status = 2;
    if (command.kind != COMMAND_WINDOWED_DEV || DevConfigure(*app, command)) status = StartupRunGame(*app);
    DevRunFree(*app);
    StartupFree(app);
    return status;
}
