// The texts that the Qt-free layers (session, profiles, settings, DVD opening, engine) give the
// user, in the user's language.
#pragma once

#include <QString>

#include <string>

namespace kestrel {

// The text in the installed translation. The Qt-free layers build their English texts from fixed
// forms and values (a path, a number, another such text); a form listed in CoreTexts.cpp is
// translated and its values are translated in turn, so "Failed at 40 %: <engine error>; ..."
// becomes German around the error and, where listed, in it. A text of no listed form is shown as
// it came.
QString CoreText(const std::string& english);

} // namespace kestrel
