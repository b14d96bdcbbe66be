#pragma once

#include "shell/utils/navigator.h"

namespace nv {

// A screen whose content comes later: its title in the middle of the page.
class PlaceholderPage : public Page {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);
};

}  // namespace nv
