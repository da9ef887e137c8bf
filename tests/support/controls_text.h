// The controls a player holds, as words ("thrust left", "none"), so the
// tests can compare and show them.
#ifndef TAVUNA_CONTROLS_TEXT_H
#define TAVUNA_CONTROLS_TEXT_H

#include <string>
#include "handling.h"

inline std::string shown(const controls &c)
{
    std::string s;
    s += c.thrust ? "thrust " : "";
    s += c.brake ? "brake " : "";
    s += c.left ? "left " : "";
    s += c.right ? "right " : "";
    return s.empty() ? "none" : s.substr(0, s.size() - 1);
}

#endif
