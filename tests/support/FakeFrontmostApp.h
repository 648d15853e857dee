#pragma once

#include "platform/FrontmostApp.h"

// A frontmost application the test chooses.
class FakeFrontmostApp final : public FrontmostApp
{
public:
    std::optional<Info> info;

    std::optional<Info> current() override { return info; }
};
