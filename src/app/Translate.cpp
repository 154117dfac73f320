#include "app/Translate.h"

namespace tallux {

QString translate(const QString& english) {
    return english;
}

} // namespace tallux
