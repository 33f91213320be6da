// Finds resources in the program's embedded .res file and decodes its menu and dialog templates.
#include "resources_internal.h"

#include <algorithm>
#include <cstring>

#include "codepage_internal.h"

namespace {

// Reads little-endian values from a run of bytes; once a read would pass the end, every later read fails
// too and gives zeros, so a parser can read a whole structure and check once.
struct ByteReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool ok = true;

    bool Has(std::size_t count) const { return ok && count <= size - at; }
    std::uint8_t Byte() {
        if (!Has(1)) return Fail<std::uint8_t>();
        return data[at++];
    }
    WORD Word() {
        if (!Has(2)) return Fail<WORD>();
        WORD value = static_cast<WORD>(data[at] | (data[at + 1] << 8));
        at += 2;
        return value;
    }
    DWORD Dword() {
        if (!Has(4)) return Fail<DWORD>();
        DWORD value = static_cast<DWORD>(data[at]) | (static_cast<DWORD>(data[at + 1]) << 8) |
                      (static_cast<DWORD>(data[at + 2]) << 16) | (static_cast<DWORD>(data[at + 3]) << 24);
        at += 4;
        return value;
    }
    short Short() { return static_cast<short>(Word()); }
    void Skip(std::size_t count) {
        if (!Has(count)) {
            Fail<int>();
            return;
        }
        at += count;
    }
    // Template fields after a string start on the next DWORD (or WORD) boundary of the template.
    void AlignTo(std::size_t boundary) { Skip((boundary - at % boundary) % boundary); }

    template <typename T>
    T Fail() {
        ok = false;
        at = size;
        return T{};
    }
};

char Windows1252FromUtf16(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (int index = 0; index < 32; ++index)
        if (kWindows1252High[index] == unit) return static_cast<char>(0x80 + index);
    return '?';
}

// Reads a zero-terminated UTF-16 string whose first unit was already read, as Windows-1252 text.
// A surrogate pair stands for one character, so it becomes one '?'.
std::string ReadStringRest(ByteReader& reader, WORD first) {
    std::string text;
    bool afterHighSurrogate = false;
    for (WORD unit = first; unit != 0 && reader.ok; unit = reader.Word()) {
        bool lowSurrogate = unit >= 0xDC00 && unit <= 0xDFFF;
        if (!(lowSurrogate && afterHighSurrogate)) text += Windows1252FromUtf16(unit);
        afterHighSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
    }
    return text;
}

std::string ReadString(ByteReader& reader) { return ReadStringRest(reader, reader.Word()); }

// A name field of a template or a .res header: 0xFFFF and an ordinal, or a string.
struct NameField {
    bool isOrdinal;
    WORD ordinal;
    std::string text;
};

NameField ReadNameField(ByteReader& reader) {
    WORD first = reader.Word();
    if (first == 0xFFFF) return {true, reader.Word(), {}};
    return {false, 0, ReadStringRest(reader, first)};
}

// A template's menu or class: empty for none, "#id" for an ordinal.
std::string NameFieldAsString(const NameField& field) {
    if (field.isOrdinal) return "#" + std::to_string(field.ordinal);
    return field.text;
}

// A name as callers give it: MAKEINTRESOURCEA(id), "#id" or a string.
struct WantedName {
    bool isOrdinal;
    WORD ordinal;
    const char* text;
};

WantedName WantedNameOf(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return {true, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)), nullptr};
    if (name[0] == '#') {
        unsigned value = 0;
        const char* digit = name + 1;
        for (; *digit >= '0' && *digit <= '9' && value <= 0xFFFF; ++digit) value = value * 10 + unsigned(*digit - '0');
        if (*digit == '\0' && digit != name + 1 && value <= 0xFFFF) return {true, static_cast<WORD>(value), nullptr};
    }
    return {false, 0, name};
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t index = 0; index < a.size(); ++index)
        if (UpperAscii(a[index]) != UpperAscii(b[index])) return false;
    return true;
}

bool NameMatches(const NameField& field, const WantedName& wanted) {
    if (field.isOrdinal != wanted.isOrdinal) return false;
    if (field.isOrdinal) return field.ordinal == wanted.ordinal;
    return EqualIgnoringCase(field.text, wanted.text);
}

// One record of a .res file: its type, name and where its data lies.
struct ResourceRecord {
    NameField type;
    NameField name;
    ResourceBytes data;
};

// The fixed part of a record header: DataSize, HeaderSize, then after the names DataVersion,
// MemoryFlags with LanguageId, Version and Characteristics.
constexpr std::size_t kHeaderSizesBytes = 8;
constexpr std::size_t kHeaderTailBytes = 16;

// Reads the record at reader.at and moves past it and its padding; false when it does not fit in the file.
bool ReadRecord(ByteReader& reader, ResourceRecord* record) {
    std::size_t start = reader.at;
    DWORD dataSize = reader.Dword();
    DWORD headerSize = reader.Dword();
    if (!reader.ok || headerSize < kHeaderSizesBytes + kHeaderTailBytes || headerSize % 4 != 0 ||
        headerSize > reader.size - start || dataSize > reader.size - start - headerSize)
        return false;
    // The names must lie inside the header the record declares.
    ByteReader header{reader.data + start, headerSize, kHeaderSizesBytes};
    record->type = ReadNameField(header);
    record->name = ReadNameField(header);
    header.AlignTo(4);
    header.Skip(kHeaderTailBytes);
    if (!header.ok) return false;
    record->data = {reader.data + start + headerSize, dataSize};
    reader.at = start + headerSize;
    reader.Skip(dataSize);
    // The last record's padding may be missing at the very end of a file.
    if (reader.ok) reader.Skip(std::min<std::size_t>((4 - dataSize % 4) % 4, reader.size - reader.at));
    return reader.ok;
}

// A 32-bit .res file opens with an empty record whose type and name are the ordinal 0.
bool IsOpeningRecord(const ResourceRecord& record) {
    return record.data.size == 0 && record.type.isOrdinal && record.type.ordinal == 0 && record.name.isOrdinal &&
           record.name.ordinal == 0;
}

// Items of a plain MENU until the one marked MF_END, pop-ups holding their own lists.
bool ParseMenuItems(ByteReader& reader, std::vector<MenuTemplateItem>* items) {
    for (;;) {
        WORD flags = reader.Word();
        MenuTemplateItem item{};
        if (!(flags & MF_POPUP)) item.id = reader.Word();
        item.text = ReadString(reader);
        if (!reader.ok) return false;
        item.flags = flags & ~static_cast<UINT>(MF_END);
        // A MENUITEM SEPARATOR is written as an item with no flags, no id and no text.
        if (!(flags & MF_POPUP) && item.id == 0 && item.text.empty()) item.flags |= MF_SEPARATOR;
        if ((flags & MF_POPUP) && !ParseMenuItems(reader, &item.popup)) return false;
        items->push_back(std::move(item));
        if (flags & MF_END) return true;
    }
}

// MENUEX items: DWORD-aligned, type and state as MFT_ and MFS_ values, which equal the MF_ flags.
constexpr WORD kMenuExPopup = 0x01;
constexpr WORD kMenuExEnd = 0x80;

bool ParseMenuExItems(ByteReader& reader, std::vector<MenuTemplateItem>* items) {
    for (;;) {
        reader.AlignTo(4);
        DWORD type = reader.Dword();
        DWORD state = reader.Dword();
        MenuTemplateItem item{};
        item.id = reader.Dword();
        WORD flags = reader.Word();
        item.text = ReadString(reader);
        item.flags = type | state;
        if (flags & kMenuExPopup) {
            reader.AlignTo(4);
            reader.Dword();  // the pop-up's help id
            item.flags |= MF_POPUP;
            item.id = 0;
            if (!reader.ok || !ParseMenuExItems(reader, &item.popup)) return false;
        }
        if (!reader.ok) return false;
        items->push_back(std::move(item));
        if (flags & kMenuExEnd) return true;
    }
}

const char* ControlClassOfAtom(WORD atom) {
    // clang-format off
    switch (atom) {
        case 0x80: return "Button";
        case 0x81: return "Edit";
        case 0x82: return "Static";
        case 0x83: return "ListBox";
        case 0x84: return "ScrollBar";
        case 0x85: return "ComboBox";
        default: return nullptr;
    }
    // clang-format on
}

// The resource compiler writes a CONTROL's class as the script spells it ("BUTTON" from windres); the
// system's classes take the spelling they are registered with, as GetClassNameA reports them.
std::string ControlClassOf(const NameField& field) {
    if (field.isOrdinal) {
        const char* known = ControlClassOfAtom(field.ordinal);
        return known ? known : NameFieldAsString(field);
    }
    for (WORD atom = 0x80; atom <= 0x85; ++atom)
        if (EqualIgnoringCase(field.text, ControlClassOfAtom(atom))) return ControlClassOfAtom(atom);
    return field.text;
}

void ReadControlTitle(ByteReader& reader, DialogTemplateItem* item) {
    NameField title = ReadNameField(reader);
    item->text = title.isOrdinal ? std::string() : title.text;
    item->textOrdinal = title.isOrdinal ? title.ordinal : -1;
}

void ReadPlace(ByteReader& reader, short* x, short* y, short* cx, short* cy) {
    *x = reader.Short();
    *y = reader.Short();
    *cx = reader.Short();
    *cy = reader.Short();
}

void ReadDialogNames(ByteReader& reader, DialogTemplate* dialog) {
    dialog->menu = NameFieldAsString(ReadNameField(reader));
    dialog->className = NameFieldAsString(ReadNameField(reader));
    dialog->caption = ReadString(reader);
}

// A DIALOGEX opens with the version 1 and the signature 0xFFFF; as a plain DIALOG's style those bytes
// would mean WS_POPUP and WS_CHILD together, which no dialog has.
constexpr WORD kDialogExVersion = 1;
constexpr WORD kDialogExSignature = 0xFFFF;

bool ParseDialogEx(ByteReader& reader, DialogTemplate* dialog) {
    reader.Dword();  // help id
    dialog->exStyle = reader.Dword();
    dialog->style = reader.Dword();
    WORD itemCount = reader.Word();
    ReadPlace(reader, &dialog->x, &dialog->y, &dialog->cx, &dialog->cy);
    ReadDialogNames(reader, dialog);
    if (dialog->style & DS_SETFONT) {
        dialog->pointSize = reader.Word();
        dialog->weight = reader.Word();
        dialog->italic = reader.Byte() != 0;
        dialog->charset = reader.Byte();
        dialog->faceName = ReadString(reader);
    }
    for (WORD index = 0; index < itemCount && reader.ok; ++index) {
        reader.AlignTo(4);
        DialogTemplateItem item{};
        reader.Dword();  // help id
        item.exStyle = reader.Dword();
        item.style = reader.Dword();
        ReadPlace(reader, &item.x, &item.y, &item.cx, &item.cy);
        item.id = static_cast<int>(reader.Dword());
        item.className = ControlClassOf(ReadNameField(reader));
        ReadControlTitle(reader, &item);
        reader.Skip(reader.Word());  // creation data, its size not counting the size word
        dialog->items.push_back(std::move(item));
    }
    return reader.ok;
}

bool ParsePlainDialog(ByteReader& reader, DialogTemplate* dialog) {
    dialog->style = reader.Dword();
    dialog->exStyle = reader.Dword();
    WORD itemCount = reader.Word();
    ReadPlace(reader, &dialog->x, &dialog->y, &dialog->cx, &dialog->cy);
    ReadDialogNames(reader, dialog);
    if (dialog->style & DS_SETFONT) {
        dialog->pointSize = reader.Word();
        dialog->faceName = ReadString(reader);
    }
    for (WORD index = 0; index < itemCount && reader.ok; ++index) {
        reader.AlignTo(4);
        DialogTemplateItem item{};
        item.style = reader.Dword();
        item.exStyle = reader.Dword();
        ReadPlace(reader, &item.x, &item.y, &item.cx, &item.cy);
        item.id = reader.Word();
        item.className = ControlClassOf(ReadNameField(reader));
        ReadControlTitle(reader, &item);
        // Creation data: a nonzero first word is the size of the data, that word included.
        WORD creationSize = reader.Word();
        if (creationSize > 2) reader.Skip(creationSize - 2u);
        dialog->items.push_back(std::move(item));
    }
    return reader.ok;
}

}  // namespace

ResourceBytes EmbeddedResourceFile() { return {kEmbeddedResources, kEmbeddedResourcesSize}; }

bool FindResourceBytes(LPCSTR type, LPCSTR name, ResourceBytes* found, ResourceBytes file) {
    WantedName wantedType = WantedNameOf(type);
    WantedName wantedName = WantedNameOf(name);
    ByteReader reader{file.data, file.size};
    ResourceRecord record;
    bool typeSeen = false;
    bool opening = true;
    while (reader.at < reader.size && ReadRecord(reader, &record)) {
        if (opening && !IsOpeningRecord(record)) break;  // not a 32-bit .res file
        opening = false;
        if (!NameMatches(record.type, wantedType)) continue;
        typeSeen = true;
        if (!NameMatches(record.name, wantedName)) continue;
        *found = record.data;
        return true;
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
}

constexpr WORD kMenuExVersion = 1;

bool ParseMenuTemplate(const ResourceBytes& bytes, std::vector<MenuTemplateItem>* items) {
    ByteReader reader{bytes.data, bytes.size};
    WORD version = reader.Word();
    WORD headerRest = reader.Word();  // bytes between the header and the first item
    items->clear();
    bool parsed = false;
    if (version == 0) {
        reader.Skip(headerRest);
        parsed = reader.ok && ParseMenuItems(reader, items);
    } else if (version == kMenuExVersion) {
        reader.Skip(headerRest);
        parsed = reader.ok && ParseMenuExItems(reader, items);
    }
    if (!parsed) items->clear();
    return parsed;
}

bool ParseDialogTemplate(const ResourceBytes& bytes, DialogTemplate* dialog) {
    ByteReader reader{bytes.data, bytes.size};
    *dialog = DialogTemplate{};
    WORD version = reader.Word();
    WORD signature = reader.Word();
    bool parsed;
    if (version == kDialogExVersion && signature == kDialogExSignature) {
        parsed = ParseDialogEx(reader, dialog);
    } else {
        reader = ByteReader{bytes.data, bytes.size};  // a plain DIALOG starts with its style
        parsed = ParsePlainDialog(reader, dialog);
    }
    if (!parsed) *dialog = DialogTemplate{};
    return parsed;
}
