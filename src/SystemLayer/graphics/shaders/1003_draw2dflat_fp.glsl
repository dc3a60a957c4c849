void main()
{
    fragColor = voutColor;
}
