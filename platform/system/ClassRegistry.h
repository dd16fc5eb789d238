#pragma once
// The class registry: class identifiers, their ProgIDs and the endpoint that
// serves each class, kept in <root>/registry/classes.ini (one section per
// class identifier in registry form, with ProgID= and Endpoint=).
#include "system/Guids.h"

#include <QString>

QString ClassRegistryFile();

// Registers (or re-registers) a class: its ProgID and where it is served
// ("127.0.0.1:5123", or a bare port).
void RegisterClass(const TGUID& clsid, const QString& progId, const QString& endpoint);
void UnregisterClass(const TGUID& clsid);

// Look-ups; ProgIDs compare without regard to case. The raising forms raise
// EOleSysError("Invalid class string") when the class is not registered.
bool TryProgIDToClassID(const QString& progId, TGUID& clsid);
bool TryClassIDToProgID(const TGUID& clsid, QString& progId);
TGUID ProgIDToClassID(const QString& progId);
QString ClassIDToProgID(const TGUID& clsid);

// The endpoint registered for a class; empty when none.
QString ClassEndpoint(const TGUID& clsid);
