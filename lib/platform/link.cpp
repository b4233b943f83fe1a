// The anchor of every shared block outside the plotting unit (see link.h): the common helpers refer to it, so any routine of the
// library that a program calls brings them all, initialised, into its link.
#include "platform/link.h"

RL_LINK_ANCHOR(rl_link_core)
RL_LINK_PULL(rl_blocks_curve)
RL_LINK_PULL(rl_blocks_detector)
RL_LINK_PULL(rl_blocks_ttyio)
RL_LINK_PULL(rl_blocks_dialogue)
RL_LINK_PULL(rl_blocks_raw)
