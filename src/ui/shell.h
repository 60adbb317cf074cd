// The sysop's shell (ALT-D anywhere).
#pragma once

namespace yorl {

void dosshell();

}  // namespace yorl
