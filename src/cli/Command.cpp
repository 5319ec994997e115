#include "Command.h"

std::vector<Command> &Command::all()
{
    static std::vector<Command> commands;
    return commands;
}
