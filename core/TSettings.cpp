/*
 * Builds the global settings object with its numbered default list names, and can put it back to
 * those defaults.
 */
#include "core/TSettings.h"

#include "core/SettingsKeys.h"

TSettings Settings;

TSettings::TSettings()
{
    ListenNamen[0] = QStringLiteral("BELII,BEL,BEB und Material-Liste");
    for (int n = 1; n <= 9; ++n)
        ListenNamen[n] = QStringLiteral("Leistungsliste %1").arg(n);
    ListenNamen[10] = QStringLiteral("Material-Liste");
    ListenNamen[11] = QStringLiteral("Split-Leistungen");
    ListenNamen[12] = QStringLiteral("Texte");
    ListenNamen[13] = QStringLiteral("Interne Texte");
    ListenNamen[14] = QStringLiteral("Planungsgruppen");
    ListenNamen[15] = QStringLiteral("Termingruppen");
    for (int n = 0; n < 10; ++n)
        PraxisListenNamen[n] = QStringLiteral("Praxis-Liste %1").arg(n);
    DruckAnzahl.fill(1);
}

void ResetSettings()
{
    // A fresh object also clears StatistikMonat and PatientLanguage, which a load would otherwise
    // keep once they are set.
    Settings = TSettings();
    ForgetSiteIniImage();
}
