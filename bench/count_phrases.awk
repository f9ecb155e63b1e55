# What a sysop would write instead: count the lines holding each of the phrases.
# awk -f count_phrases.awk phrases.txt CALLERS.LOG
NR == FNR { phrase[++n] = $0; next }
{
    for (i = 1; i <= n; i++)
        if (index($0, phrase[i])) count[i]++
}
END {
    for (i = 1; i <= n; i++) printf "%s\t%d\n", phrase[i], count[i]
}
