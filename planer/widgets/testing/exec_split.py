# Splits the Exec key of a desktop entry into its arguments by the desktop entry rules,
# independently of the writer: first the string escapes of the value (\s \n \t \r \\),
# then the quoting: an argument in double quotes keeps blanks and reserved characters,
# and within it a backslash escapes " ` $ and \. Prints one argument per line.
import sys

ESCAPES = {'s': ' ', 'n': '\n', 't': '\t', 'r': '\r', '\\': '\\'}


def unescape_value(value):
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == '\\' and i + 1 < len(value) and value[i + 1] in ESCAPES:
            out.append(ESCAPES[value[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def split_exec(line):
    args, current, i, quoted, started = [], [], 0, False, False
    while i < len(line):
        c = line[i]
        if quoted:
            if c == '\\' and i + 1 < len(line) and line[i + 1] in '"`$\\':
                current.append(line[i + 1])
                i += 2
                continue
            if c == '"':
                quoted = False
            else:
                current.append(c)
        elif c == '"':
            quoted, started = True, True
        elif c == ' ':
            if started or current:
                args.append(''.join(current))
            current, started = [], False
        else:
            current.append(c)
        i += 1
    if quoted:
        sys.exit('unterminated quote')
    if started or current:
        args.append(''.join(current))
    return args


with open(sys.argv[1], encoding='utf-8') as entry:
    exec_line = next(l[5:].rstrip('\n') for l in entry if l.startswith('Exec='))
print('\n'.join(split_exec(unescape_value(exec_line))))
