// Windows ends a program through its window; there is no signal to catch.
#include "program.h"

namespace bitloom {

bool QuitOnTerminationSignals(std::function<void()>) {
    return false;
}

}  // namespace bitloom
