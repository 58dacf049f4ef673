#include "disc/DvdJobProgress.h"

#include <algorithm>

double AuthoringOverallPercent(double p, int k, int m) {
    if (m == 0)
        m = 1;
    const double v = 75.0 + 10.0 * (100.0 * k + p) / (100.0 * m);
    return std::min(v, 85.0);
}

std::optional<AuthoringDisplay> AuthoringDisplayFor(double v, const QString& prefix) {
    const long long hundredths = static_cast<long long>(100.0 * v);
    if (hundredths % 5 != 0)
        return std::nullopt;
    AuthoringDisplay d;
    d.bar = std::clamp(static_cast<int>(v + 0.5), 0, 100);
    d.status = QStringLiteral("%1 Completed: %2%").arg(prefix, QString::number(v, 'f', 2));
    return d;
}
