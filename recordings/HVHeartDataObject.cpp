/*
 * Turns sample spans into the text stored in THeartDataObject's text fields: FormatSampleList
 * writes one comma list, and FormatTelemetryText wraps four such lists in fixed tags.
 */
#include "recordings/HVHeartDataObject.h"

#include <cmath>

QString FormatSampleList(std::span<const double> ASamples) {
    QString text;
    // Only a capacity guess of about four characters per sample; the text grows as needed past it.
    text.reserve(int(ASamples.size()) * 4);
    for (size_t i = 0; i < ASamples.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        const double v = ASamples[i];
        // A value that is no number writes 0; adding 0.0 turns a truncated -0 into 0.
        text += std::isfinite(v) ? QString::number(std::trunc(v) + 0.0, 'f', 0) : QStringLiteral("0");
    }
    return text;
}

QString FormatTelemetryText(std::span<const double> APower, std::span<const double> ASpeed,
                            std::span<const double> ACadence, std::span<const double> AAltitude) {
    // Each tag pair is written even for an empty span, so four empty spans give
    // "<p></p><s></s><c></c><a></a>".
    return QStringLiteral("<p>") + FormatSampleList(APower) + QStringLiteral("</p><s>") + FormatSampleList(ASpeed) +
           QStringLiteral("</s><c>") + FormatSampleList(ACadence) + QStringLiteral("</c><a>") +
           FormatSampleList(AAltitude) + QStringLiteral("</a>");
}
