# bash completion for quadcount, sumplus and summinus: their options, the
# values of --invalid, hints for --parallel and --part, and file names where
# a file is meant (after a redirection, for --sum, and wherever nothing else
# fits). Installed once under each name, where bash-completion looks for a
# command's completion.
_numfilters()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} option= options
    # bash makes "--invalid=w" the three words "--invalid" "=" "w" where
    # COMP_WORDBREAKS has '=', and one word where it has not.
    if [ "$cur" = = ]; then
        option=$prev cur=
    elif [ "$prev" = = ] && [ "$COMP_CWORD" -ge 2 ]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*} cur=${cur#*=}
    fi
    COMPREPLY=()
    case $prev in
        *'<' | *'>' | *'>>' | *'>|' | *'<>' | *'&>') return ;;  # a file: bash's own completion, below
    esac
    if [ "$1" = quadcount ] && { [ "$prev" = --sum ] || [ "${COMP_WORDS[1]}" = --sum ]; }; then
        return  # the parts' files
    fi
    [ "$1" = quadcount ] || case $option in --parallel | --part) option=other ;; esac
    case $option in
        --invalid) COMPREPLY=($(compgen -W "ignore warn fail abort" -- "$cur")) ;;
        --parallel)  # 1 and the CPUs this shell may use, as quadcount counts them by default
            COMPREPLY=($(compgen -W "1 $(nproc 2> /dev/null)" -- "$cur")) ;;
        --part)  # K/N: the part's number, then a slash
            [[ $cur =~ ^[0-9]*$ ]] && COMPREPLY=("${cur:-1}/") && compopt -o nospace 2> /dev/null ;;
        '')
            if [[ $cur == -* ]]; then
                options="--help --version --invalid="
                [ "$1" = quadcount ] && options+=" --parallel= --part= --sum --debug"
                COMPREPLY=($(compgen -W "$options" -- "$cur"))
                # An option that takes a value is complete only with it.
                [ ${#COMPREPLY[@]} -eq 1 ] && [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2> /dev/null
            fi
            ;;
    esac
    return 0
}
# Where nothing above fits (an operand, a redirection, --sum's files), bash
# completes file names as it would without this.
complete -o bashdefault -o default -F _numfilters quadcount sumplus summinus
