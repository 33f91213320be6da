#!/usr/bin/env python3
"""Reads gravola.exe's manifest and version resources out of its resource section and checks what they declare.

    check_exe_resources.py EXE PROJECT_VERSION LICENSE

Fails unless the exe carries, as resource 1 of type RT_MANIFEST, a well-formed manifest that runs the game as the
invoker on Vista to 11, not DPI aware but GDI-scaled, without the common controls 6 and in a form XP accepts; and as
resource 1 of type RT_VERSION, a version resource naming PROJECT_VERSION (the top CMakeLists.txt's), the game and
the copyright holder of the LICENSE file, in US English and code page 1252. Runs on the build host: a PE file is
bytes, and Python's own XML parser reads the manifest as strictly as Windows does.
"""
import io
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_VERSION = 16
RT_MANIFEST = 24
RESOURCE_DIRECTORY_INDEX = 2  # of the optional header's data directories
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD
VOS__WINDOWS32 = 0x4
VFT_APP = 0x1
US_ENGLISH = 0x0409
WESTERN_EUROPEAN_CODE_PAGE = 1252

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V2 = "urn:schemas-microsoft-com:asm.v2"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY_V1 = "urn:schemas-microsoft-com:compatibility.v1"
WINDOWS_SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
WINDOWS_SETTINGS_2017 = "http://schemas.microsoft.com/SMI/2017/WindowsSettings"
SUPPORTED_SYSTEMS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
# What XP's loader knows of the asm.v1 namespace among an assembly's children; anything else there stops the
# program from starting on XP ("the application configuration is incorrect").
XP_ASSEMBLY_CHILDREN = {"assemblyIdentity", "dependency", "description", "file", "noInherit", "noInheritable"}

problems = []


def expect(condition, problem):
    if not condition:
        problems.append(problem)
    return condition


def read_resources(exe):
    """Maps (type, id) to the data of the first language of each resource with numeric type and id."""
    if exe[:2] != b"MZ":
        raise ValueError("not an MZ executable")
    pe_at = struct.unpack_from("<I", exe, 0x3C)[0]
    if exe[pe_at:pe_at + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    section_count, optional_size = struct.unpack_from("<H12xH", exe, pe_at + 6)
    optional_at = pe_at + 24
    if struct.unpack_from("<H", exe, optional_at)[0] != 0x10B:
        raise ValueError("not a PE32 optional header")
    directory_count = struct.unpack_from("<I", exe, optional_at + 92)[0]
    if directory_count <= RESOURCE_DIRECTORY_INDEX:
        return {}
    resource_rva, resource_size = struct.unpack_from("<II", exe, optional_at + 96 + 8 * RESOURCE_DIRECTORY_INDEX)
    if resource_size == 0:
        return {}

    sections = []
    for index in range(section_count):
        header_at = optional_at + optional_size + 40 * index
        virtual_size, virtual_address, raw_size, raw_at = struct.unpack_from("<IIII", exe, header_at + 8)
        sections.append((virtual_address, max(virtual_size, raw_size), raw_at))

    def file_offset(rva):
        for virtual_address, size, raw_at in sections:
            if virtual_address <= rva < virtual_address + size:
                return raw_at + rva - virtual_address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    root = file_offset(resource_rva)

    def entries(directory_at):
        named, numbered = struct.unpack_from("<HH", exe, directory_at + 12)
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", exe, directory_at + 16 + 8 * index)
            yield (None if name & 0x80000000 else name), target

    found = {}
    for type_id, type_target in entries(root):
        if type_id is None or not type_target & 0x80000000:
            continue
        for resource_id, name_target in entries(root + (type_target & 0x7FFFFFFF)):
            if resource_id is None or not name_target & 0x80000000:
                continue
            languages = list(entries(root + (name_target & 0x7FFFFFFF)))
            if not languages:
                continue
            data_rva, data_size = struct.unpack_from("<II", exe, root + languages[0][1])
            data_at = file_offset(data_rva)
            found[(type_id, resource_id)] = exe[data_at:data_at + data_size]
    return found


def check_manifest(data):
    try:
        root = ElementTree.fromstring(data)
    except ElementTree.ParseError as error:
        expect(False, f"the manifest is not well-formed XML: {error}")
        return
    if not expect(root.tag == f"{{{ASM_V1}}}assembly", f"the manifest's root is {root.tag}, not asm.v1's assembly"):
        return
    expect(root.get("manifestVersion") == "1.0", "the assembly's manifestVersion is not 1.0")
    for child in root:
        if child.tag.startswith(f"{{{ASM_V1}}}"):
            local_name = child.tag.split("}")[1]
            expect(local_name in XP_ASSEMBLY_CHILDREN,
                   f"<{local_name}> in the asm.v1 namespace is unknown to XP, which then refuses to start the game")

    levels = root.findall(f"{{{ASM_V2}}}trustInfo/{{{ASM_V2}}}security/{{{ASM_V2}}}requestedPrivileges/"
                          f"{{{ASM_V2}}}requestedExecutionLevel")
    if expect(len(levels) == 1, f"expected one requestedExecutionLevel under an asm.v2 trustInfo, got {len(levels)}"):
        expect(levels[0].get("level") == "asInvoker", f"the execution level is {levels[0].get('level')}, not asInvoker")
        expect(levels[0].get("uiAccess") == "false", f"uiAccess is {levels[0].get('uiAccess')}, not false")

    declared = [element.get("Id", "").lower()
                for element in root.findall(f"{{{COMPATIBILITY_V1}}}compatibility/{{{COMPATIBILITY_V1}}}application/"
                                            f"{{{COMPATIBILITY_V1}}}supportedOS")]
    missing = [name for guid, name in SUPPORTED_SYSTEMS.items() if guid not in declared]
    unknown = [guid for guid in declared if guid not in SUPPORTED_SYSTEMS]
    expect(not missing, f"the compatibility section does not name {', '.join(missing)}")
    expect(not unknown, f"the compatibility section names unknown systems {', '.join(unknown)}")
    expect(len(declared) == len(set(declared)), "the compatibility section names a system twice")

    settings = f"{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings/"
    for namespace, name, value in ((WINDOWS_SETTINGS_2005, "dpiAware", "false"),
                                   (WINDOWS_SETTINGS_2017, "gdiScaling", "true")):
        found = root.findall(f"{settings}{{{namespace}}}{name}")
        if expect(len(found) == 1, f"expected one {name} in {namespace} under asm.v3's windowsSettings, "
                                   f"got {len(found)}"):
            expect((found[0].text or "").strip() == value, f"{name} is {found[0].text!r}, not {value}")

    for identity in root.iter():
        if identity.tag.endswith("}assemblyIdentity"):
            expect(identity.get("name", "").lower() != "microsoft.windows.common-controls",
                   "the manifest depends on the common controls 6, whose look the classic dialogs were not made for")

    # XP's Service Pack 2 without a later fix restarts the machine over an element that declares one namespace twice.
    pending = []
    for event, item in ElementTree.iterparse(io.BytesIO(data), events=("start-ns", "start")):
        if event == "start-ns":
            pending.append(item[1])
            continue
        expect(len(pending) == len(set(pending)), f"<{item.tag}> declares a namespace twice")
        pending = []


def parse_version_block(data, at):
    """One VS_VERSIONINFO-shaped block at `at`: its key, type, value bytes and children."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_at = at + 6
    key_end = key_at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_at:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if value_type == 1 else value_length  # text counts characters
    value = data[value_at:value_at + value_bytes]
    children = []
    child_at = (value_at + value_bytes + 3) & ~3
    while child_at < end:
        child = parse_version_block(data, child_at)
        children.append(child)
        child_at = (child_at + child["length"] + 3) & ~3
    return {"key": key, "type": value_type, "value": value, "children": children, "length": length}


def expected_version_numbers(project_version):
    """project()'s version as the resource's four numbers, the missing ones 0: "2.05" is 2,5,0,0."""
    parts = [int(part) for part in project_version.split(".")]
    return (parts + [0, 0, 0, 0])[:4]


def check_version(data, project_version, copyright_line):
    root = parse_version_block(data, 0)
    if not expect(root["key"] == "VS_VERSION_INFO", f"the version resource's key is {root['key']!r}"):
        return
    if not expect(len(root["value"]) == 52, "the version resource has no VS_FIXEDFILEINFO"):
        return
    (signature, _, file_ms, file_ls, product_ms, product_ls, _, _, file_os, file_type, _, _, _) = struct.unpack(
        "<13I", root["value"])
    expect(signature == VS_FIXEDFILEINFO_SIGNATURE, f"VS_FIXEDFILEINFO's signature is {signature:#x}")
    numbers = expected_version_numbers(project_version)
    for what, high, low in (("FILEVERSION", file_ms, file_ls), ("PRODUCTVERSION", product_ms, product_ls)):
        got = [high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF]
        expect(got == numbers, f"{what} is {got}, not {numbers} of project version {project_version}")
    expect(file_os == VOS__WINDOWS32, f"FILEOS is {file_os:#x}, not VOS__WINDOWS32 (both the 9x and NT families)")
    expect(file_type == VFT_APP, f"FILETYPE is {file_type:#x}, not VFT_APP")

    blocks = {child["key"]: child for child in root["children"]}
    tables = blocks.get("StringFileInfo", {"children": []})["children"]
    table_keys = [table["key"].lower() for table in tables]
    wanted_table = f"{US_ENGLISH:04x}{WESTERN_EUROPEAN_CODE_PAGE:04x}"
    if expect(table_keys == [wanted_table], f"the string tables are {table_keys}, not [{wanted_table}]"):
        strings = {entry["key"]: entry["value"].decode("utf-16-le").rstrip("\0") for entry in tables[0]["children"]}
        wanted = {
            "CompanyName": "The Gravola developers",
            "FileDescription": "Gravola",
            "FileVersion": project_version,
            "InternalName": "gravola",
            "OriginalFilename": "gravola.exe",
            "ProductName": "Gravola",
            "ProductVersion": project_version,
        }
        for name, value in wanted.items():
            expect(strings.get(name) == value, f"the string {name} is {strings.get(name)!r}, not {value!r}")
        legal = strings.get("LegalCopyright", "")
        expect(legal.startswith(copyright_line) and "MIT" in legal,
               f"LegalCopyright {legal!r} does not begin with LICENSE's {copyright_line!r} and name the MIT licence")

    variables = {child["key"]: child for child in blocks.get("VarFileInfo", {"children": []})["children"]}
    translation = variables.get("Translation", {"value": b""})["value"]
    pairs = [struct.unpack_from("<HH", translation, at) for at in range(0, len(translation) - 3, 4)]
    expect(pairs == [(US_ENGLISH, WESTERN_EUROPEAN_CODE_PAGE)],
           f"the translations are {pairs}, not US English in code page {WESTERN_EUROPEAN_CODE_PAGE}")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    exe_path, project_version, license_path = sys.argv[1:]
    with open(exe_path, "rb") as exe_file:
        resources = read_resources(exe_file.read())
    with open(license_path, encoding="utf-8") as license_file:
        copyright_line = next(line.strip() for line in license_file if line.startswith("Copyright"))

    manifest = resources.get((RT_MANIFEST, 1))
    if expect(manifest is not None, "no resource 1 of type RT_MANIFEST (24)"):
        check_manifest(manifest)
    version = resources.get((RT_VERSION, 1))
    if expect(version is not None, "no resource 1 of type RT_VERSION (16)"):
        check_version(version, project_version, copyright_line)

    if problems:
        print(f"{exe_path}:\n  " + "\n  ".join(problems))
        sys.exit(1)
    print(f"{exe_path}: manifest as asInvoker for Vista to 11, GDI-scaled; version {project_version}")


if __name__ == "__main__":
    main()
