#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpora (the workbooks are the tests' own)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def put(corpus, name, data):
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(here, 'corpus', corpus, name), 'wb') as f:
        f.write(data)


# Sheet data (no zip header): the harness wraps it in a package; shared strings after a NUL.
put('workbook', 'rows.sheet',
    '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>电话</t></is></c></row>'
    '<row r="2"><c r="A2"><v>13800000000</v></c><c r="B2"><f>A2*2</f><v>1</v></c>'
    '<c r="C2" t="b"><v>1</v></c><c r="D2" t="e"><v>#N/A</v></c></row>'
    '\0<si><t>姓名</t></si>')
put('workbook', 'shared-formula.sheet',
    '<row r="1"><c r="A1"><f t="shared" ref="A1:A3" si="0">B1+1</f><v>2</v></c></row>'
    '<row r="2"><c r="A2"><f t="shared" si="0"/><v>3</v></c></row>')

put('phrase_file', 'gbk.txt', '您好![姓][职位]\r\n/微笑\r\n'.encode('gbk'))
put('phrase_file', 'utf8-bom-nul.txt', b'\xef\xbb\xbf' + '张\0三\r\n笑😀'.encode('utf-8'))
put('phrase_file', 'utf8.txt', '在吗\n好的,收到\r价格100元'.encode('utf-8'))
put('phrase_file', 'damaged-gbk.txt', b'\xc4\xfa\xab\xff\r\n')

put('send_mode_settings', 'both.json', '{"Enter键":2,"Ctrl_Enter键":0}')
put('send_mode_settings', 'one.json', '{"Ctrl_Enter键": 2}')
put('send_mode_settings', 'repeated.json', '{"Enter键": {"x": [1]}, "Enter键": 2}')
# Qt compares keys only up to a raw NUL: these two leaked like a repeated key.
put('send_mode_settings', 'nul-in-keys.json',
    b'{"E\x00\xe9\x94\xae": {"x": [2]}, "E\x00\xe9\x96\xae": 3}')

put('recognition_reply', 'words.json',
    '{"words_result":[{"words":"张三[淘宝网会员]"}],"words_result_num":1,"log_id":123}')
put('recognition_reply', 'error.json', '{"error_code":110,"error_msg":"Access token invalid"}')
put('recognition_reply', 'log-id.json',
    '{"log_id":5555555555555555555,"words_result":[{"words":"张伟"}],"words_result_num":1}')
put('recognition_reply', 'escapes.json', '{"words_result":[{"words":"\\u5f20\\"a\\\\b"}],"a\\u0062":[]}')


# ONNX models in the protobuf wire format, as tests/ocr/onnx_bytes.h writes them.
def varint(v):
    v &= (1 << 64) - 1
    out = b''
    while v >= 0x80:
        out += bytes([(v & 0x7f) | 0x80])
        v >>= 7
    return out + bytes([v])


def field(number, value):
    if isinstance(value, int):
        return varint(number << 3) + varint(value)
    if isinstance(value, str):
        value = value.encode()
    return varint(number << 3 | 2) + varint(len(value)) + value


def tensor(name, dims, floats):
    return b''.join(field(1, d) for d in dims) + field(2, 1) + field(8, name) + \
        field(9, struct.pack('<%df' % len(floats), *floats))


def ints(name, values):
    return field(1, name) + b''.join(field(8, v) for v in values)


def node(op, inputs, outputs, attributes=()):
    return b''.join(field(1, i) for i in inputs) + b''.join(field(2, o) for o in outputs) + \
        field(4, op) + b''.join(field(5, a) for a in attributes)


def model(nodes, initializers=()):
    g = b''.join(field(1, n) for n in nodes) + b''.join(field(5, t) for t in initializers)
    g += field(11, field(1, 'x')) + field(12, field(1, 'y'))
    return field(7, g)


put('network', 'conv-relu.onnx', model(
    [node('Conv', ['x', 'w', 'b'], ['c'], [ints('pads', [1, 1, 1, 1]), ints('strides', [2, 2])]),
     node('Relu', ['c'], ['y'])],
    [tensor('w', [2, 3, 3, 3], [0.1 * (i % 7) for i in range(54)]), tensor('b', [2], [0.5, -0.5])]))
put('network', 'pool-matmul-softmax.onnx', model(
    [node('AveragePool', ['x'], ['p'], [ints('kernel_shape', [2, 2]), ints('strides', [2, 2])]),
     node('Reshape', ['p', 's'], ['r']),
     node('MatMul', ['r', 'm'], ['q']),
     node('Softmax', ['q'], ['y'], [field(1, 'axis') + field(3, 2)])],
    [tensor('s', [3], [1, 12, 4]), tensor('m', [4, 5], [0.25] * 20)]))
put('network', 'shape-ops.onnx', model(
    [node('Transpose', ['x'], ['t'], [ints('perm', [0, 2, 3, 1])]),
     node('Add', ['t', 'c'], ['a']),
     node('Slice', ['a'], ['s'], [ints('starts', [1]), ints('ends', [6]), ints('axes', [1])]),
     node('Concat', ['s', 's'], ['k'], [field(1, 'axis') + field(3, 3)]),
     node('ReduceMean', ['k'], ['y'], [ints('axes', [-1])])],
    [tensor('c', [3], [1, 2, 3])]))

# Strips: width - 1, height, format, then pixels repeated to fill the picture.
put('strip', 'dark-text.bin', bytes([119, 24, 0]) + bytes([0x20, 0x20, 0x20, 0xff] * 30 +
                                                       [0xe0, 0xe0, 0xe0, 0xff] * 5))
put('strip', 'grey-light.bin', bytes([63, 16, 2]) + bytes([0xf5] * 40 + [0x30] * 8))
put('strip', 'blank.bin', bytes([200, 30, 1]) + bytes([0xf5, 0xf5, 0xf5, 0xff]))
