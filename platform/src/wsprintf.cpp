// wsprintfA and wvsprintfA: the platform's small formatter, without floating point, into at most 1024 bytes.
#include <windows.h>

#include <cstdint>

// The details below that the documentation leaves open (flag order, padding of unknown conversions, the sign
// inside the precision, the "0x" outside the width, what a full buffer answers) are as the platform was seen to
// format.
namespace {

// The platform writes at most this many bytes, the terminator included, whatever the buffer's size.
constexpr int kOutputLimit = 1024;

struct Output {
    char* buffer;
    int length;
};

void Put(Output* output, char character) {
    if (output->length < kOutputLimit - 1) output->buffer[output->length++] = character;
}

void PutRepeated(Output* output, char character, int count) {
    for (int index = 0; index < count; ++index) Put(output, character);
}

void PutText(Output* output, const char* text, int length) {
    for (int index = 0; index < length; ++index) Put(output, text[index]);
}

struct Conversion {
    bool leftAlign = false;
    bool alternate = false;  // '#': 0x before hexadecimal
    bool zeroPad = false;
    int width = 0;
    int precision = 0;  // none when 0, for numbers and strings alike
    bool wide = false;  // I64: a 64-bit argument; 'l' and 'h' change nothing for numbers
    char type = 0;
};

// Reads the flags, which the platform knows only in the order '-', '#', '0', then width, precision and size.
const char* ReadConversion(const char* format, Conversion* conversion) {
    conversion->leftAlign = *format == '-';
    if (conversion->leftAlign) ++format;
    conversion->alternate = *format == '#';
    if (conversion->alternate) ++format;
    conversion->zeroPad = *format == '0';
    if (conversion->zeroPad) ++format;
    while (*format >= '0' && *format <= '9') conversion->width = conversion->width * 10 + (*format++ - '0');
    if (*format == '.') {
        ++format;
        while (*format >= '0' && *format <= '9') conversion->precision = conversion->precision * 10 + (*format++ - '0');
    }
    if (*format == 'I' && format[1] == '6' && format[2] == '4') {
        conversion->wide = true;
        format += 3;
    } else if (*format == 'I' && format[1] == '3' && format[2] == '2') {
        format += 3;
    } else if (*format == 'l' || *format == 'h' || *format == 'I') {
        ++format;
    }
    conversion->type = *format;
    return format;
}

// Spaces to the width, on the side away from the alignment.
void PutPadded(Output* output, const Conversion& conversion, const char* text, int length) {
    int padding = conversion.width > length ? conversion.width - length : 0;
    if (!conversion.leftAlign) PutRepeated(output, ' ', padding);
    PutText(output, text, length);
    if (conversion.leftAlign) PutRepeated(output, ' ', padding);
}

// The sign counts in the precision and the width; "0x" counts in neither.
void PutNumber(Output* output, const Conversion& conversion, std::uint64_t magnitude, bool negative) {
    unsigned base = conversion.type == 'd' || conversion.type == 'i' || conversion.type == 'u' ? 10 : 16;
    const char* digitSet = conversion.type == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    char reversed[24];
    int digits = 0;
    do {
        reversed[digits++] = digitSet[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    int length = digits + (negative ? 1 : 0);
    int zeros = conversion.precision > length ? conversion.precision - length : 0;
    length += zeros;
    int padding = conversion.width > length ? conversion.width - length : 0;
    if (conversion.zeroPad && !conversion.leftAlign) {
        zeros += padding;
        padding = 0;
    }
    if (!conversion.leftAlign) PutRepeated(output, ' ', padding);
    if (conversion.alternate && base == 16) PutText(output, conversion.type == 'x' ? "0x" : "0X", 2);
    if (negative) Put(output, '-');
    PutRepeated(output, '0', zeros);
    while (digits > 0) Put(output, reversed[--digits]);
    if (conversion.leftAlign) PutRepeated(output, ' ', padding);
}

void PutInteger(Output* output, const Conversion& conversion, va_list* arguments) {
    bool isSigned = conversion.type == 'd' || conversion.type == 'i';
    if (conversion.wide) {
        std::uint64_t value = va_arg(*arguments, std::uint64_t);
        bool negative = isSigned && static_cast<std::int64_t>(value) < 0;
        PutNumber(output, conversion, negative ? 0 - value : value, negative);
        return;
    }
    // LONG and DWORD are 32 bits here, so "%ld" and "%lu" take the same int as "%d" and "%u".
    std::uint32_t value = va_arg(*arguments, std::uint32_t);
    bool negative = isSigned && static_cast<std::int32_t>(value) < 0;
    PutNumber(output, conversion, negative ? 0u - value : value, negative);
}

void PutString(Output* output, const Conversion& conversion, const char* string) {
    if (!string) string = "(null)";
    int length = 0;
    while (string[length] && (conversion.precision <= 0 || length < conversion.precision)) ++length;
    PutPadded(output, conversion, string, length);
}

}  // namespace

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list arguments) {
    if (!buffer || !format) return 0;
    Output output = {buffer, 0};
    va_list remaining;
    va_copy(remaining, arguments);
    while (*format) {
        if (*format != '%') {
            Put(&output, *format++);
            continue;
        }
        if (format[1] == '%') {
            Put(&output, '%');
            format += 2;
            continue;
        }
        Conversion conversion;
        format = ReadConversion(format + 1, &conversion);
        switch (conversion.type) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
            PutInteger(&output, conversion, &remaining);
            ++format;
            break;
        case 'p': {
            Conversion pointer = conversion;
            pointer.type = 'X';
            pointer.precision = 2 * static_cast<int>(sizeof(void*));
            PutNumber(&output, pointer, reinterpret_cast<std::uintptr_t>(va_arg(remaining, void*)), false);
            ++format;
            break;
        }
        case 'c': {
            char character = static_cast<char>(va_arg(remaining, int));
            PutPadded(&output, conversion, &character, 1);
            ++format;
            break;
        }
        case 's':  // this layer has no wide characters, so %ls is %s; %S and %C are not known
            PutString(&output, conversion, va_arg(remaining, const char*));
            ++format;
            break;
        default:
            // Anything else (a second '%' after flags included) pads a right-aligned field with spaces and is then
            // read again as plain text: "%5y" gives five spaces, then the "y".
            if (!conversion.leftAlign) PutRepeated(&output, ' ', conversion.width);
            break;
        }
    }
    va_end(remaining);
    buffer[output.length] = '\0';
    // A full buffer answers the whole limit, one more than the characters it holds.
    return output.length >= kOutputLimit - 1 ? kOutputLimit : output.length;
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int length = wvsprintfA(buffer, format, arguments);
    va_end(arguments);
    return length;
}
