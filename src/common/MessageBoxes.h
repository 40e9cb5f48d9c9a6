// The one way the program asks or tells the user something, so tests can read every text and
// choose every answer.
#pragma once

#include <string>

namespace kestrel {

enum class TMessageButtons { Ok, YesNo };
enum class TMessageIcon { None, Information, Warning, Error, Question };
enum class TMessageResult { Ok, Yes, No };

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // Shows the text and waits for the answer (main thread only).
    virtual TMessageResult Show(const std::string& text, const std::string& caption,
                                TMessageButtons buttons, TMessageIcon icon) = 0;
};

} // namespace kestrel
