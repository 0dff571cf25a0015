/*
 * Compares text and shape position by position, so the lengths must be equal and nothing repeats
 * or is optional: "x9-A" accepts "f3-Q" but rejects "F3-Q" and "f3-QQ".
 */
#include "TextShape.h"

bool MatchesShape(const std::string& text, const std::string& shape)
{
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool ok;
        switch (shape[i]) {
        case 'A': ok = c >= 'A' && c <= 'Z'; break;
        case 'a': ok = c >= 'a' && c <= 'z'; break;
        case '9': ok = c >= '0' && c <= '9'; break;
        case 'x': ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); break;
        case '#': ok = c == ' ' || (c >= '0' && c <= '9'); break;
        default: ok = c == shape[i]; break;
        }
        if (!ok)
            return false;
    }
    return true;
}
