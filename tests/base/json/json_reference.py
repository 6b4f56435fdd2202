#!/usr/bin/env python3
"""Reference data for the JSON reader tests, from Python's json module.

  json_reference.py corpus [count]    one line per document:
                                      <document bytes in hex> TAB <canonical tree>
  json_reference.py numerals [count]  one line per numeral:
                                      <numeral> TAB <bits of float(numeral), 16 hex digits>

The documents are written by a deliberately untidy serializer (random
whitespace, escapes chosen at random, raw control bytes, every number form,
duplicate names, a byte-order mark now and then); the canonical tree is what
json.loads makes of the bytes, so the serializer need not be perfect. The
canonical form, which the C++ test builds the same way:
  null N, true T, false F,
  integer i<decimal> (u<decimal> above 2^63 - 1),
  float d<16 hex digits of its bits>,
  string s<byte count>:<UTF-8 bytes in hex>,
  array [<values joined by ,>],
  object {<name>:<value> joined by ,} in byte order of the names.
Output is the same on every run (fixed seeds).
"""
import fractions
import json
import math
import random
import struct
import sys


def float_bits(value):
    return struct.pack('>d', value).hex()


def canonical(value):
    if value is None:
        return 'N'
    if value is True:
        return 'T'
    if value is False:
        return 'F'
    if isinstance(value, int):
        return ('u' if value > 2**63 - 1 else 'i') + str(value)
    if isinstance(value, float):
        return 'd' + float_bits(value)
    if isinstance(value, str):
        data = value.encode('utf-8')
        return 's%d:%s' % (len(data), data.hex())
    if isinstance(value, list):
        return '[' + ','.join(canonical(v) for v in value) + ']'
    names = sorted(value, key=lambda name: name.encode('utf-8'))
    return '{' + ','.join(canonical(n) + ':' + canonical(value[n]) for n in names) + '}'


# --- the untidy serializer ---------------------------------------------------

WHITESPACE = [' ', '\t', '\n', '\r']


def space(rng):
    if rng.random() < 0.7:
        return ''
    return ''.join(rng.choice(WHITESPACE) for _ in range(rng.randint(1, 3)))


def random_text(rng):
    kinds = rng.random()
    length = rng.choice([0, 1, 2, 5, 10, 40, 200])
    chars = []
    for _ in range(length):
        r = rng.random()
        if r < 0.6:
            chars.append(chr(rng.randint(0x20, 0x7E)))
        elif r < 0.7:
            chars.append(rng.choice('"\\/\b\f\n\r\t\x00\x01\x1f\x7f'))
        elif r < 0.85:
            chars.append(chr(rng.randint(0xA0, 0xD7FF)))
        elif r < 0.95:
            chars.append(chr(rng.randint(0xE000, 0xFFFD)))
        else:
            chars.append(chr(rng.randint(0x10000, 0x10FFFF)))
    if kinds < 0.1:
        return ''.join(c for c in chars if c.isascii())
    return ''.join(chars)


def escape_char(rng, c):
    code = ord(c)
    short = {'"': '\\"', '\\': '\\\\', '\b': '\\b', '\f': '\\f', '\n': '\\n', '\r': '\\r',
             '\t': '\\t'}
    if c in short and (c in '"\\' or rng.random() < 0.8):
        return short[c]
    if c == '/' and rng.random() < 0.5:
        return '\\/'
    must = code < 0x20
    if must and rng.random() < 0.2:
        return c  # a raw control byte: accepted by both readers (strict=False)
    if must or (code > 0x7E and rng.random() < 0.3) or rng.random() < 0.02:
        if code >= 0x10000:
            code -= 0x10000
            units = [0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF)]
        else:
            units = [code]
        text = ''.join('\\u%04x' % u for u in units)
        return text.upper().replace('\\U', '\\u') if rng.random() < 0.3 else text
    return c


def write_string(rng, text):
    return '"' + ''.join(escape_char(rng, c) for c in text) + '"'


def random_integer(rng):
    r = rng.random()
    if r < 0.5:
        return rng.randint(-1000, 1000)
    if r < 0.7:
        return rng.randint(-2**63, 2**64 - 1)
    return rng.choice([0, -1, 2**63 - 1, 2**63, -2**63, 2**64 - 1, 2**53 + 1, -(2**53 + 1)])


def random_float_text(rng):
    r = rng.random()
    if r < 0.4:
        bits = rng.getrandbits(64)
        value = struct.unpack('>d', bits.to_bytes(8, 'big'))[0]
        if math.isinf(value) or math.isnan(value):
            value = 1.5
        text = repr(value)
        if 'e' not in text and '.' not in text:
            text += '.0'
        return text
    if r < 0.6:
        return rng.choice(['0.0', '-0.0', '1e5', '1E+22', '1e-2', '0e0', '-0E-0', '5e-324',
                           '2.2250738585072014e-308', '1.7976931348623157e308', '0.1',
                           '0.3', '123.456e-7', '1.0e400', '-1e-400'])
    whole = str(rng.randint(0, 10**rng.randint(1, 20)))
    text = ('-' if rng.random() < 0.3 else '') + whole
    if rng.random() < 0.7:
        text += '.' + ''.join(rng.choice('0123456789') for _ in range(rng.randint(1, 20)))
    if rng.random() < 0.6 or '.' not in text:
        text += rng.choice('eE') + rng.choice(['', '+', '-']) + str(rng.randint(0, 330))
    return text


def write_value(rng, depth):
    r = rng.random()
    if depth > 0 and r < 0.3:
        count = rng.choice([0, 1, 2, 3, 5, 8])
        if rng.random() < 0.5:
            items = [write_value(rng, depth - 1) for _ in range(count)]
            return '[' + space(rng) + (',' + space(rng)).join(
                item + space(rng) for item in items) + ']'
        names = [random_text(rng) for _ in range(count)]
        if names and rng.random() < 0.2:
            names.append(rng.choice(names))  # a repeated name: the last one counts
        members = [space(rng) + write_string(rng, name) + space(rng) + ':' + space(rng) +
                   write_value(rng, depth - 1) + space(rng) for name in names]
        return '{' + space(rng) + ','.join(members) + '}'
    if r < 0.5:
        return write_string(rng, random_text(rng))
    if r < 0.65:
        return str(random_integer(rng))
    if r < 0.85:
        return random_float_text(rng)
    return rng.choice(['true', 'false', 'null'])


def deep(rng, levels):
    text = '0'
    for _ in range(levels):
        text = ('[' + text + ']') if rng.random() < 0.5 else ('{"k":' + text + '}')
    return text


def corpus(count):
    rng = random.Random(20240611)
    documents = [deep(rng, 200), deep(rng, 512), '[]', '{}', '""', '0', '-0', 'null']
    while len(documents) < count:
        documents.append(space(rng) + write_value(rng, rng.randint(0, 6)) + space(rng))
    for text in documents:
        data = text.encode('utf-8')
        if rng.random() < 0.05:
            data = b'\xef\xbb\xbf' + data
        try:
            value = json.loads(data.decode('utf-8-sig'), strict=False)
        except ValueError:
            continue
        print(data.hex() + '\t' + canonical(value))


# --- numerals -----------------------------------------------------------------

def scientific(digits, exponent, negative):
    """The numeral 0.d1d2... x 10^exponent written as d1.d2...e<exp>."""
    text = digits[0] + ('.' + digits[1:] if len(digits) > 1 else '')
    return ('-' if negative else '') + text + 'e' + str(exponent - 1)


def random_finite(rng):
    while True:
        value = struct.unpack('>d', rng.getrandbits(64).to_bytes(8, 'big'))[0]
        if not (math.isinf(value) or math.isnan(value)):
            return value


def halfway(rng):
    """Near the midpoint between two neighbouring doubles: the hard cases."""
    value = abs(random_finite(rng))
    if rng.random() < 0.2:
        value = math.ldexp(rng.random(), rng.randint(-1074, -1022))  # subnormal
    upper = math.nextafter(value, math.inf)
    if math.isinf(upper):
        return repr(value)
    middle = (fractions.Fraction(value) + fractions.Fraction(upper)) / 2
    # The denominator is a power of two: middle = numerator * 5^q / 10^q.
    q = middle.denominator.bit_length() - 1
    digits = str(middle.numerator * 5**q)
    magnitude = len(digits) - q
    keep = rng.randint(17, 40)
    kept = digits[:keep]
    nudge = rng.choice([-1, 0, 0, 1])
    if nudge and int(kept) + nudge > 0:
        nudged = str(int(kept) + nudge)
        magnitude += len(nudged) - len(kept)
        kept = nudged
    return scientific(kept, magnitude, rng.random() < 0.5)


def random_numeral(rng):
    r = rng.random()
    if r < 0.3:
        text = repr(random_finite(rng))
        return text if ('.' in text or 'e' in text) else text + '.0'
    if r < 0.55:
        whole = '0' if rng.random() < 0.2 else str(rng.randint(1, 10**rng.randint(1, 25)))
        text = ('-' if rng.random() < 0.3 else '') + whole
        if rng.random() < 0.7:
            text += '.' + ''.join(rng.choice('0123456789') for _ in range(rng.randint(1, 30)))
        if rng.random() < 0.6 or '.' not in text:
            text += rng.choice('eE') + rng.choice(['', '+', '-']) + str(rng.randint(0, 400))
        return text
    if r < 0.85:
        return halfway(rng)
    base = rng.choice(['4.9406564584124654e-324', '2.4703282292062327e-324',
                       '2.4703282292062328e-324', '2.2250738585072011e-308',
                       '2.2250738585072014e-308', '1.7976931348623157e308',
                       '1.7976931348623158e308', '1.7976931348623159e308', '9007199254740993.0',
                       '0.30000000000000004', '0.3', '1e23', '8.98846567431158e307'])
    digits = rng.randint(0, 3)
    mantissa, exponent = base.split('e') if 'e' in base else (base, None)
    if '.' in mantissa and digits:
        mantissa += ''.join(rng.choice('0123456789') for _ in range(digits))
    return mantissa + ('e' + exponent if exponent is not None else '')


def numerals(count):
    rng = random.Random(31337)
    lines = []
    for _ in range(count):
        text = random_numeral(rng)
        assert len(text) <= 128, text
        value = float(text)
        lines.append(text + '\t' + float_bits(value))
    sys.stdout.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    sys.setrecursionlimit(20000)
    mode = sys.argv[1]
    amount = int(sys.argv[2]) if len(sys.argv) > 2 else None
    if mode == 'corpus':
        corpus(amount or 400)
    elif mode == 'numerals':
        numerals(amount or 100000)
    else:
        sys.exit('unknown mode ' + mode)
