# The command line of the commands in scripts/ and of tests/e2e/run-case, which source this file through
# prologue.bash. A command's usage is its header comment: the comment lines after its first line, up to its
# first line of code, printed without their comment marks, so the help and the comment cannot disagree.

# Prints the usage of the command that sourced this file.
usage() {
  awk 'NR == 1 { next } !/^#/ { exit } { sub(/^# ?/, ""); print }' "$0"
}

# Prints the usage and ends the command with 0: --help does nothing else.
show_help() {
  usage
  exit 0
}

# refuse_command_line MESSAGE: prints what is wrong and the usage on standard error, and exits 2.
refuse_command_line() {
  printf '%s: %s\n\n' "$(basename "$0")" "$1" >&2
  usage >&2
  exit 2
}

# refuse_value MESSAGE: an option's value the command cannot use. The message says what the option takes,
# so the usage is left out.
refuse_value() {
  printf '%s: %s\n' "$(basename "$0")" "$1" >&2
  exit 2
}

# refuse_option OPTION: an option the command does not know.
refuse_option() {
  refuse_command_line "unknown option: $1"
}

# need_value OPTION COUNT: refuses OPTION when COUNT, the number of arguments from OPTION on, leaves it no
# value.
need_value() {
  (($2 >= 2)) || refuse_command_line "$1 needs a value"
}

# take_no_arguments "$@": the command line of a command that takes none but --help.
take_no_arguments() {
  (($# == 0)) && return
  case $1 in
    -h | --help) show_help ;;
    -*) refuse_option "$1" ;;
    *) refuse_command_line "unexpected argument: $1" ;;
  esac
}

# print_command WORD...: prints the words as one command line that a shell reads back as the same
# words, quoting only those that need it.
print_command() {
  local word line=''
  for word; do
    [[ $word =~ ^[[:alnum:]_./:=,+-]+$ ]] || word=${word@Q}
    line+=${line:+ }$word
  done
  printf '%s\n' "$line"
}
