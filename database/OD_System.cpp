#include "database/OD_System.h"

void TOrvMusic::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1: d.SetString(&fileName, false); break;
    case 2: d.SetInt(&fadeIn, 0); break;
    case 3: d.SetInt(&volume, 100); break;
    case 4: d.SetInt(&tempo, 100); break;
    case 5: d.SetInt(&balance, 50); break;
    }
}

void TOrvMusic::Clear() {
    fileName = "(OFF)";
    fadeIn = 0;
    volume = 100;
    tempo = 100;
    balance = 50;
}

void TOrvMusic::Assign(TCatalogBaseItem& source) {
    if (auto* m = dynamic_cast<TOrvMusic*>(&source)) {
        fileName = m->fileName;
        fadeIn = m->fadeIn;
        volume = m->volume;
        tempo = m->tempo;
        balance = m->balance;
    } else {
        TCatalogBaseItem::Assign(source);
    }
}

void TOrvSound::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1: d.SetString(&fileName, false); break;
    case 3: d.SetInt(&volume, 100); break;
    case 4: d.SetInt(&tempo, 100); break;
    case 5: d.SetInt(&balance, 50); break;
    }
}

void TOrvSound::Clear() {
    fileName = "(OFF)";
    volume = 100;
    tempo = 100;
    balance = 50;
}

void TOrvSound::Assign(TCatalogBaseItem& source) {
    if (auto* s = dynamic_cast<TOrvSound*>(&source)) {
        fileName = s->fileName;
        volume = s->volume;
        tempo = s->tempo;
        balance = s->balance;
    } else {
        TCatalogBaseItem::Assign(source);
    }
}
